/*
 * Words a recorded failure as a noun phrase, the step first and then at most one number, so that a
 * sentence can carry it after words such as "after" or "the last one".
 */
#include "service/health/HealthTexts.h"

namespace zsr {
namespace {

const char* StepPhrase(FailureStep step)
{
    switch (step) {
    case FailureStep::Post: return "a failed post";
    case FailureStep::List: return "a failed list";
    case FailureStep::Fetch: return "a failed fetch";
    case FailureStep::Confirmation: return "a failed confirmation";
    case FailureStep::Folder: return "a folder error";
    case FailureStep::DiskReserve: return "the disk reserve";
    case FailureStep::Size: return "a size that differs";
    case FailureStep::None: break;
    }
    return "a failure";
}

}  // namespace

std::string FailurePhrase(const HealthFailure& failure)
{
    std::string phrase = StepPhrase(failure.Step);
    // The status code goes before the socket error: with Status 500 and SocketError 10061 only
    // "(HTTP 500)" is added, and with both 0 the phrase stays bare.
    if (failure.Status != 0)
        phrase += " (HTTP " + std::to_string(failure.Status) + ")";
    else if (failure.SocketError != 0)
        phrase += " (socket error " + std::to_string(failure.SocketError) + ")";
    return phrase;
}

std::string TheDirection(HealthDirection direction)
{
    return direction == HealthDirection::Upload ? "The upload" : "The download";
}

}  // namespace zsr
