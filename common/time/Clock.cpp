// The system clock, read through the platform layer.
#include "common/time/Clock.h"

#include "platform/clock.h"

namespace zsr {
namespace {

class LocalSystemClock final : public Clock {
public:
    LocalDateTime Now() const override { return platform::LocalNow(); }
};

}  // namespace

const Clock& SystemClock()
{
    static const LocalSystemClock clock;
    return clock;
}

}  // namespace zsr
