// The settings that shape a client's dialogue with the scripts (agent, time-outs,
// bounds, redirects), with the two sets the system uses.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace zsr::http {

enum class MaxLineAction { Split, Exception };

// Ends a text answer that was cut at its bound, on a line of its own.
inline constexpr const char* kAnswerCutNote = "\r\n(answer cut: the rest was not read)";

struct ClientSettings {
    bool HandleRedirects = true;
    int RedirectMaximum = 5;
    size_t MaxLineLength = 1638400;
    MaxLineAction LineAction = MaxLineAction::Split;
    size_t SendBufferSize = 3276800;
    size_t RecvBufferSize = 32768;
    std::string ContentType = "text/html";
    std::string Accept = "text/html, */*";
    std::string UserAgent = "Mozilla/3.0 (compatible; Indy Library)";
    // Bounds on connecting and on each wait for data (see docs/limits-and-logs.md).
    int ConnectTimeoutMs = 60'000;
    int ReadTimeoutMs = 300'000;
    // The low-speed rule: fewer than LowSpeedBytes moved in LowSpeedTimeMs
    // ends a request ("Read Timeout"; while sending, the socket time-out).
    uint64_t LowSpeedBytes = 1024;
    int LowSpeedTimeMs = 300'000;
    // What a text answer (HttpGetText, HttpPostForm) may take: beyond
    // MaxAnswerText bytes or AnswerTextTimeMs of reading it, the rest is not
    // read, the text ends with kAnswerCutNote and the answer still counts.
    size_t MaxAnswerText = 1024 * 1024;
    int AnswerTextTimeMs = 300'000;

    // IdHTTPUpload, IdHTTPDownload and the window's IdHTTP.
    static ClientSettings LongLived();
    // The client made for one file fetch: no redirects, strict line limit.
    static ClientSettings Fetch();
};

}  // namespace zsr::http
