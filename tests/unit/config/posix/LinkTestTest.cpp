// The link test against PHP's built-in server with the demo scripts: the
// success box, the failure box's three CR-separated lines for an answer that
// counts as an error, and -1 with an empty status line when nothing answers,
// even after an earlier test of the same window got an answer; the cookies
// the window's one client keeps.
#include <gtest/gtest.h>

#include "tests/support/posix/PhpServer.h"
#include "tests/unit/config/RecordingView.h"

namespace zsr::config::test {
namespace {

using zsr::test::FreeLoopbackPort;
using zsr::test::PhpServer;

struct LinkCase {
    const char* name;
    std::string script;  // appended to the server's address; "closed" for a port nobody listens on
    bool throughDeadProxy;
    BoxIcon icon;
    std::string text;
};

class LinkTest : public ::testing::TestWithParam<LinkCase> {
protected:
    static void SetUpTestSuite() { s_server = new PhpServer(); }
    static void TearDownTestSuite()
    {
        delete s_server;
        s_server = nullptr;
    }
    static PhpServer* s_server;
};

PhpServer* LinkTest::s_server = nullptr;

TEST_P(LinkTest, BoxText)
{
    const LinkCase& row = GetParam();
    FormFixture window;
    ASSERT_TRUE(window.form->FormCreate());
    const std::string closed = "http://127.0.0.1:" + std::to_string(FreeLoopbackPort()) + "/upload.php";
    // An earlier test of the same window that got an answer.
    window.view.Type(Field::EditPhpUpload, s_server->Url("missing.php"));
    window.form->btnTestPhpUploadClick();
    ASSERT_EQ(window.view.boxes.size(), 1u);

    for (const bool upload : {true, false}) {
        window.view.boxes.clear();
        const Field php = upload ? Field::EditPhpUpload : Field::EditPhpDownload;
        window.view.Type(php, row.script == "closed" ? closed : s_server->Url(row.script));
        if (row.throughDeadProxy) {
            window.view.Type(upload ? Field::edUploadProxyHost : Field::edDownloadProxyHost, "127.0.0.1");
            window.view.Type(upload ? Field::edUploadProxyPort : Field::edDownloadProxyPort,
                std::to_string(FreeLoopbackPort()));
        }
        if (upload)
            window.form->btnTestPhpUploadClick();
        else
            window.form->btnTestPhpDownloadClick();
        ASSERT_EQ(window.view.boxes.size(), 1u);
        const MessageBoxRequest& box = window.view.boxes[0];
        EXPECT_EQ(box.caption, "ZOFA - Sentrel - by Kelbrook");
        EXPECT_EQ(box.icon, row.icon);
        EXPECT_EQ(box.text, row.text) << (upload ? "upload" : "download");
    }
    EXPECT_FALSE(std::filesystem::exists(window.File("Options.ini"))) << "a link test writes no settings";
}

INSTANTIATE_TEST_SUITE_P(Rows, LinkTest,
    ::testing::Values(
        LinkCase {"ScriptAnswers", "upload.php", false, BoxIcon::Information, "The PHP script is accesible !"},
        LinkCase {"DownloadScriptAnswers", "download.php", false, BoxIcon::Information,
            "The PHP script is accesible !"},
        LinkCase {"NotFound", "missing.php", false, BoxIcon::Error,
            "The PHP script is NOT accesible !\rError message: HTTP/1.1 404 Not Found\rCode: 404"},
        LinkCase {"ClosedPort", "closed", false, BoxIcon::Error,
            "The PHP script is NOT accesible !\rError message: \rCode: -1"},
        LinkCase {"ProxyValuesOfThePageAreUsed", "upload.php", true, BoxIcon::Error,
            "The PHP script is NOT accesible !\rError message: \rCode: -1"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(LinkTestCookies, TheWindowsClientKeepsItsCookiesFromOneTestToTheNext)
{
    PhpServer server(std::string(ZSR_SOURCE_DIR) + "/tests/unit/config/posix/cookie-site");
    FormFixture window;
    ASSERT_TRUE(window.form->FormCreate());
    window.view.Type(Field::EditPhpUpload, server.Url("remember.php"));
    window.view.Type(Field::EditPhpDownload, server.Url("remember.php"));
    window.form->btnTestPhpUploadClick();
    window.form->btnTestPhpDownloadClick();
    ASSERT_EQ(window.view.boxes.size(), 2u);
    EXPECT_EQ(window.view.boxes[0].icon, BoxIcon::Error) << window.view.boxes[0].text;
    EXPECT_EQ(window.view.boxes[1].text, "The PHP script is accesible !");

    FormFixture another;
    ASSERT_TRUE(another.form->FormCreate());
    another.view.Type(Field::EditPhpUpload, server.Url("remember.php"));
    another.form->btnTestPhpUploadClick();
    ASSERT_EQ(another.view.boxes.size(), 1u);
    EXPECT_EQ(another.view.boxes[0].icon, BoxIcon::Error) << "a new window starts without cookies";
}

}  // namespace
}  // namespace zsr::config::test
