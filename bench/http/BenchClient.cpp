// Our side of the client benchmark: one HTTP client doing what the service
// does at scale, timed, with the process's peak memory.
//   download <url> <file>    HttpGetStream (fetch client) into a new file
//   post <url> <file>        HttpPostForm (upload client) of a form holding the file
//   confirm <url> <count>    <count> confirmations on one kept-alive client
// Prints "seconds=<s> peak_kib=<k>".
#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "common/http/HttpClient.h"

namespace {

using namespace zsr::http;

// Times one HTTP job chosen on the command line. main starts the clock and passes its arguments to
// Run, which builds a client for the mode and gives it a FileStream to receive into or a FileForm
// to send from. Both adapters sit on stdio files and close them when destroyed. Exceptions pass
// through Run to main, so a job that throws ends with status 1 and no timing line.
class FileStream final : public OutputStream {
public:
    explicit FileStream(const char* path) : m_file(std::fopen(path, "wb")) {}
    ~FileStream() override { std::fclose(m_file); }
    bool IsOpen() const { return m_file != nullptr; }
    void Write(const char* data, size_t size) override
    {
        if (std::fwrite(data, 1, size, m_file) != size)
            throw std::runtime_error("write failed");
        // Reached after a complete write, so a short one throws and leaves the count as it was.
        m_position += size;
    }
    uint64_t Position() const override { return m_position; }
    void TruncateTo(uint64_t) override { throw std::runtime_error("not needed here"); }

private:
    std::FILE* m_file;
    uint64_t m_position = 0;
};

// The upload form's layout: a file part "AIRFile" and a value part
// "idHeadquarters", the file read piece by piece as it is sent.
class FileForm final : public BodySource {
public:
    explicit FileForm(const std::string& path) : m_file(std::fopen(path.c_str(), "rb"))
    {
        // Measuring leaves the file at its end, so Rewind has to run before the first Read, or the
        // file part would yield nothing.
        std::fseek(m_file, 0, SEEK_END);
        m_fileSize = static_cast<uint64_t>(std::ftell(m_file));
        m_head = "--" + kBoundary + "\r\nContent-Disposition: form-data; name=\"AIRFile\"; filename=\"" + path
            + "\"\r\nContent-Type: \r\n\r\n";
        m_tail = "\r\n--" + kBoundary + "\r\nContent-Disposition: form-data; name=\"idHeadquarters\"\r\n\r\n0\r\n--" + kBoundary
            + "--\r\n";
    }
    ~FileForm() override { std::fclose(m_file); }

    std::string ContentType() const override { return "multipart/form-data; boundary=" + kBoundary; }
    uint64_t Length() const override { return m_head.size() + m_fileSize + m_tail.size(); }
    void Rewind() override
    {
        m_position = 0;
        std::fseek(m_file, 0, SEEK_SET);
    }
    // The position picks the part to copy from, and one call can cross parts. With a head of 150
    // bytes, a file of 10 and a tail of 80, a buffer of 200 takes 150, 10 and 40; the next call
    // returns the other 40, and the one after that 0.
    size_t Read(char* buffer, size_t capacity) override
    {
        size_t done = 0;
        while (done < capacity && m_position < Length()) {
            size_t got = 0;
            if (m_position < m_head.size()) {
                got = m_head.copy(buffer + done, capacity - done, m_position);
            } else if (m_position < m_head.size() + m_fileSize) {
                got = std::fread(buffer + done, 1, capacity - done, m_file);
                // If the file gives less than was measured, the position stops moving; without
                // this exit the loop would not end.
                if (got == 0)
                    break;
            } else {
                got = m_tail.copy(buffer + done, capacity - done, m_position - m_head.size() - m_fileSize);
            }
            done += got;
            m_position += got;
        }
        return done;
    }

private:
    inline static const std::string kBoundary = "--------013124120000000";
    std::FILE* m_file;
    uint64_t m_fileSize = 0;
    std::string m_head;
    std::string m_tail;
    uint64_t m_position = 0;
};

int Run(const std::string& mode, const std::string& url, const std::string& argument)
{
    if (mode == "download") {
        HttpClient fetch(ClientSettings::Fetch());
        FileStream stream(argument.c_str());
        if (!stream.IsOpen())
            return 2;
        fetch.HttpGetStream(url, stream);
    } else if (mode == "post") {
        HttpClient upload;
        FileForm form(argument);
        std::string answer;
        upload.HttpPostForm(url, form, answer);
        // On stderr, so that stdout carries just the result line.
        std::fprintf(stderr, "answer: %s\n", answer.c_str());
    } else if (mode == "confirm") {
        HttpClient download;
        const int count = std::atoi(argument.c_str());
        // A count of 3 confirms "file 0.txt" to "file 2.txt"; the space cannot stand raw in a URL,
        // hence the encoding.
        for (int i = 0; i < count; ++i)
            download.HttpGetText(url + "?confirmFile=" + EncodeQueryValue("file " + std::to_string(i) + ".txt"));
    } else {
        return 2;
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 4) {
        std::fprintf(stderr, "usage: %s download|post|confirm <url> <file or count>\n", argv[0]);
        return 2;
    }
    const auto start = std::chrono::steady_clock::now();
    int status = 0;
    try {
        status = Run(argv[1], argv[2], argv[3]);
    } catch (const std::exception& error) {
        std::fprintf(stderr, "failed: %s\n", error.what());
        return 1;
    }
    // Covers all of Run, so building the client and opening the file count too.
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    rusage usage {};
    getrusage(RUSAGE_SELF, &usage);
    // Linux gives ru_maxrss in KiB already, so it is printed unconverted.
    std::printf("seconds=%.3f peak_kib=%ld\n", seconds, usage.ru_maxrss);
    return status;
}
