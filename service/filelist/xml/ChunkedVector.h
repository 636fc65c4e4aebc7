// An append-only sequence in fixed-size chunks: element addresses never move and
// growth never copies, which keeps a million-entry tree's peak memory low.
#pragma once

#include <cstddef>
#include <memory>
#include <vector>

namespace zsr::xml {

template <class T, size_t kChunkBits = 12>
class ChunkedVector {
public:
    static constexpr size_t kChunkSize = size_t(1) << kChunkBits;

    T& PushBack(const T& value)
    {
        if ((m_size & (kChunkSize - 1)) == 0 && (m_size >> kChunkBits) == m_chunks.size())
            m_chunks.push_back(std::make_unique_for_overwrite<T[]>(kChunkSize));
        T& slot = m_chunks[m_size >> kChunkBits][m_size & (kChunkSize - 1)];
        slot = value;
        ++m_size;
        return slot;
    }

    T& operator[](size_t index) { return m_chunks[index >> kChunkBits][index & (kChunkSize - 1)]; }
    const T& operator[](size_t index) const { return m_chunks[index >> kChunkBits][index & (kChunkSize - 1)]; }
    size_t Size() const { return m_size; }

private:
    std::vector<std::unique_ptr<T[]>> m_chunks;
    size_t m_size = 0;
};

}  // namespace zsr::xml
