/*
 * Builds the metrics text in memory from one snapshot. FormatMetrics opens each metric with
 * Metric, which writes the two header lines and keeps the name, and then adds the samples, which
 * reuse that name; so a sample belongs to the Metric call last made before it. Ages are measured
 * against the snapshot's own Written time and no clock is asked, so the same arguments give the
 * same text.
 */
#include "service/health/MetricsText.h"

#include <cstdint>

namespace zsr {
namespace {

constexpr HealthDirection kDirections[] = {HealthDirection::Upload, HealthDirection::Download};

// A label value: backslash, double quote and line feed escaped.
std::string Escaped(const std::string& value)
{
    std::string escaped;
    for (const char c : value) {
        if (c == '\\' || c == '"')
            escaped += '\\';
        // The line feed is replaced, not just preceded by a backslash: a raw one would end the
        // sample line in the middle of its label.
        if (c == '\n') {
            escaped += "\\n";
            continue;
        }
        escaped += c;
    }
    return escaped;
}

class Exposition {
public:
    void Metric(const char* name, const char* type, const char* help)
    {
        m_name = name;
        m_text += std::string("# HELP ") + name + " " + help + "\n";
        m_text += std::string("# TYPE ") + name + " " + type + "\n";
    }
    // `labels` comes as finished name="value" pairs joined by commas, with the values already
    // escaped; an empty string leaves the braces out too.
    void Sample(const std::string& labels, int64_t value)
    {
        m_text += m_name + (labels.empty() ? "" : "{" + labels + "}") + " " + std::to_string(value) + "\n";
    }
    // One sample per direction under the current metric, upload first. `value` is a plain function
    // pointer, so a lambda given here must capture nothing.
    void PerDirection(int64_t (*value)(const DirectionHealth&), const HealthSnapshot& snapshot)
    {
        for (const HealthDirection direction : kDirections)
            Sample(DirectionLabel(direction), value(snapshot.Of(direction)));
    }
    static std::string DirectionLabel(HealthDirection direction)
    {
        return "direction=\"" + std::string(DirectionName(direction)) + "\"";
    }
    const std::string& Text() const { return m_text; }

private:
    std::string m_name;
    std::string m_text;
};

// Gives 0 when nothing waits, and also when the file was first seen after Written, as a clock set
// back can cause, so the gauge never turns negative. Written 1000 and a since of 940 give 60.
int64_t OldestSeconds(const HealthSnapshot& snapshot, HealthDirection direction)
{
    const int64_t since = snapshot.Of(direction).OldestWaitingSince;
    return since == 0 || since > snapshot.Written ? 0 : snapshot.Written - since;
}

}  // namespace

std::string FormatMetrics(const HealthSnapshot& snapshot, bool up, const std::string& version)
{
    Exposition out;
    out.Metric("zofa_sentrel_up", "gauge", "Whether the ZOFA Sentrel service runs (1); a clean stop writes 0.");
    out.Sample("", up ? 1 : 0);
    out.Metric("zofa_sentrel_paused", "gauge", "Whether the direction is paused after a failure.");
    // The return type is spelled out because the comparison yields a bool, and a lambda returning
    // bool does not convert to the pointer type PerDirection takes.
    out.PerDirection([](const DirectionHealth& health) -> int64_t { return health.Mode == DirectionMode::Paused; },
        snapshot);
    out.Metric("zofa_sentrel_last_success_timestamp_seconds", "gauge",
        "When the direction last succeeded at a kind of step, in Unix seconds; 0 before the first success.");
    // The upload has one kind of success and the download two, so PerDirection, which reads the
    // same field for both, does not fit; a member pointer per row names the field to read.
    const struct {
        HealthDirection direction;
        const char* kind;
        int64_t DirectionHealth::*time;
    } successes[] = {
        {HealthDirection::Upload, "post", &DirectionHealth::LastPost},
        {HealthDirection::Download, "fetch", &DirectionHealth::LastFetch},
        {HealthDirection::Download, "confirmation", &DirectionHealth::LastConfirmation},
    };
    for (const auto& success : successes)
        out.Sample(Exposition::DirectionLabel(success.direction) + ",kind=\"" + success.kind + "\"",
            snapshot.Of(success.direction).*success.time);
    out.Metric("zofa_sentrel_consecutive_failures", "gauge", "Failures of the direction since its last success.");
    out.PerDirection([](const DirectionHealth& health) { return static_cast<int64_t>(health.Failures); }, snapshot);
    out.Metric("zofa_sentrel_transfers_total", "counter", "Files the direction moved since the service started.");
    out.PerDirection([](const DirectionHealth& health) { return static_cast<int64_t>(health.Files); }, snapshot);
    out.Metric("zofa_sentrel_transferred_bytes_total", "counter",
        "Bytes of the files the direction moved since the service started.");
    out.PerDirection([](const DirectionHealth& health) { return static_cast<int64_t>(health.Bytes); }, snapshot);
    out.Metric("zofa_sentrel_upload_backlog_files", "gauge", "Files waiting in the upload folder.");
    out.Sample("", static_cast<int64_t>(snapshot.Upload.Waiting));
    out.Metric("zofa_sentrel_upload_backlog_oldest_seconds", "gauge",
        "How long the oldest file has waited in the upload folder, since the service first saw it.");
    out.Sample("", OldestSeconds(snapshot, HealthDirection::Upload));
    out.Metric("zofa_sentrel_download_pending_files", "gauge", "Listed files still missing in the download folder.");
    out.Sample("", static_cast<int64_t>(snapshot.Download.Waiting));
    out.Metric("zofa_sentrel_download_pending_oldest_seconds", "gauge",
        "How long the oldest listed file has been missing, since the service first saw it listed.");
    out.Sample("", OldestSeconds(snapshot, HealthDirection::Download));
    out.Metric("zofa_sentrel_build_info", "gauge", "The version of the service program, as a label; always 1.");
    // The version is the caller's free text and so is escaped; the other label values are fixed
    // words.
    out.Sample("version=\"" + Escaped(version) + "\"", 1);
    return out.Text();
}

}  // namespace zsr
