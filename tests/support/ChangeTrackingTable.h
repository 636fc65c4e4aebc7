// Which of the configuration window's controls count as a change: typing into
// a box, or clicking a check box, enables "&Apply" and "&Ok" exactly when its
// row is tracked (the download side's proxy is kept out). The presenter's test
// and the Qt window's test run every row. Header only: the programs link the
// window themselves.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "config/ControlNames.h"
#include "config/MainFormView.h"

namespace zsr::test {

struct TrackingCase {
    config::Field field;
    bool checkBox;  // clicked; the others are typed into
    bool tracked;
};

inline std::vector<TrackingCase> TrackingCases()
{
    using config::Field;
    return {
        {Field::EditRootUpload, false, true},
        {Field::EditPhpUpload, false, true},
        {Field::EditFormat, false, true},
        {Field::cbUploadEnableProxy, true, true},
        {Field::edUploadProxyHost, false, true},
        {Field::edUploadProxyPort, false, true},
        {Field::edUploadProxyUsername, false, true},
        {Field::edUploadProxyPassword, false, true},
        {Field::EditRootDownload, false, true},
        {Field::EditPhpDownload, false, true},
        {Field::cbDownloadEnableProxy, true, false},
        {Field::edDownloadProxyHost, false, false},
        {Field::edDownloadProxyPort, false, false},
        {Field::edDownloadProxyUsername, false, false},
        {Field::edDownloadProxyPassword, false, false},
    };
}

// The row's name in the test's name: the control's own.
inline std::string TrackingCaseName(const testing::TestParamInfo<TrackingCase>& info)
{
    return std::string(config::NameOf(info.param.field));
}

}  // namespace zsr::test
