// The held file list: entries, names and sizes by the list's text rules,
// snapshots, removal, and how a load fails (through a scripted fetcher).
#include <gtest/gtest.h>

#include <map>
#include <utility>
#include <vector>

#include "base/Error.h"
#include "service/filelist/FileListDocument.h"
#include "tests/support/ThrownMessage.h"

namespace zsr {
namespace {

using test::ThrownMessage;
using Entries = std::vector<std::pair<std::string, std::string>>;

// Loads lists into a FileListDocument through a scripted fetcher, so no test touches the network.
// The document asks the fetcher for the list and for an external DTD if the list names one, parses
// the text and hands out its entries, from which names and sizes are read. Entries taken earlier
// act as a snapshot that outlives removals and reloads. The failure tests compare complete
// messages and then check that the document holds no list.
const std::string kListAddress = "http://127.0.0.1/download.php?getFileList=1";

// A fetcher that answers from a table of addresses and records what it was asked.
struct ScriptedServer {
    std::map<std::string, std::string> answers;
    // Keeps the requests in their order, including those that fail, so a test can prove that none
    // was made.
    std::vector<std::string> asked;

    // The function refers to this object rather than to a copy of the table. Answers may therefore
    // change after the document is built, but the server has to outlive the document and must not
    // be moved.
    FileListDocument::Fetcher Fetcher()
    {
        return [this](const std::string& address) {
            asked.push_back(address);
            const auto found = answers.find(address);
            if (found == answers.end())
                throw Error("File '" + address.substr(7) + "' could not be found");
            return found->second;
        };
    }
};

// Keeps the document's order and any repeated names, so comparisons see both.
Entries NamesAndSizes(const FileListDocument& document)
{
    Entries result;
    for (const FileEntry& entry : document.FileEntries())
        result.emplace_back(FileListDocument::EntryName(entry), FileListDocument::EntrySize(entry));
    return result;
}

// Builds a new server and document for each call, so no case can depend on an earlier one.
Entries LoadEntries(const std::string& body)
{
    ScriptedServer server;
    server.answers[kListAddress] = body;
    FileListDocument document(server.Fetcher());
    document.LoadFileList(kListAddress);
    EXPECT_TRUE(document.HasFileList());
    return NamesAndSizes(document);
}

// In the expected pairs an empty second text stands for an entry without a size attribute.
struct EntryCase {
    const char* rule;
    std::string body;
    Entries expected;
};

class FileEntriesTest : public testing::TestWithParam<EntryCase> {};

TEST_P(FileEntriesTest, GivesNamesAndSizesOfTheRootsFileChildren)
{
    SCOPED_TRACE(GetParam().rule);
    EXPECT_EQ(LoadEntries(GetParam().body), GetParam().expected);
}

// A name is put together from pieces: each run of text is trimmed and its inner white space made
// one blank, a CDATA section is taken as it is, and the pieces that are not empty are joined by
// one blank. So "a<b> c </b>d" has the runs a, c and d and gives "a c d", while a reference such
// as &amp; belongs to the run around it. Sizes follow the attribute rules of XML instead, which
// turn white space into blanks without trimming unless a DTD declares another type.
const EntryCase kEntryCases[] = {
    {"a root without file children gives no entries", "<list><other>a.txt</other></list>", {}},
    {"an empty root gives no entries", "<list/>", {}},
    {"entries in document order, the root's name and attributes ignored",
        "<?xml version=\"1.0\"?>\n<files count=\"2\">\n  <file size=\"10\">a.txt</file>\n  <file size=\"20\">b.txt</file>\n</files>\n",
        {{"a.txt", "10"}, {"b.txt", "20"}}},
    {"only elements named exactly \"file\" directly below the root",
        "<l><File>x</File><dir><file>deep</file></dir><x:file xmlns:x='u'>p</x:file><files>y</files><file>ok</file></l>",
        {{"ok", ""}}},
    {"white space around the name removed, inner stretches made one blank",
        "<l><file>\n\t  my \t file\n\n name.txt  \r\n</file></l>", {{"my file name.txt", ""}}},
    {"a CDATA section is taken unchanged", "<l><file><![CDATA[  a  b.txt ]]></file></l>", {{"  a  b.txt ", ""}}},
    {"a comment splits the name into two runs joined by one blank", "<l><file>ab<!-- c -->cd.txt</file></l>",
        {{"ab cd.txt", ""}}},
    {"a processing instruction splits it too", "<l><file>ab<?pi x?>cd</file></l>", {{"ab cd", ""}}},
    {"a comment next to white space leaves no empty run", "<l><file> <!--x--> ab </file></l>", {{"ab", ""}}},
    {"runs and CDATA sections each contribute", "<l><file>a<![CDATA[b]]>c</file></l>", {{"a b c", ""}}},
    {"an empty CDATA section contributes nothing", "<l><file>a<![CDATA[]]>c</file></l>", {{"a c", ""}}},
    {"a child element contributes its own text", "<l><file>a<b> c </b>d</file></l>", {{"a c d", ""}}},
    {"&amp; gives &", "<l><file>a&amp;b.txt</file></l>", {{"a&b.txt", ""}}},
    {"references do not split a run", "<l><file>a&lt;&#98;&#x63;&gt;d</file></l>", {{"a<bc>d", ""}}},
    {"white space from a character reference is normalised with its run", "<l><file>a&#32;&#9;b</file></l>",
        {{"a b", ""}}},
    {"an entry without text has an empty name", "<l><file size='1'/></l>", {{"", "1"}}},
    {"a size with surrounding blanks keeps them", "<l><file size='  12 '>a</file></l>", {{"a", "  12 "}}},
    {"each white space character of a size becomes one blank", "<l><file size='1\t2\n3\r\n4'>a</file></l>",
        {{"a", "1 2 3 4"}}},
    {"a character reference in a size keeps its character", "<l><file size='1&#10;2'>a</file></l>",
        {{"a", "1\n2"}}},
    {"the size attribute is matched in letter case", "<l><file Size='5'>a</file></l>", {{"a", ""}}},
    {"xml:space=preserve keeps runs unchanged", "<l><file xml:space='preserve'>  a  b </file></l>",
        {{"  a  b ", ""}}},
    {"xml:space is inherited and undone by default",
        "<l xml:space='preserve'><file> a </file><file xml:space='default'> b  c </file></l>",
        {{" a ", ""}, {"b c", ""}}},
    {"entities of the internal subset apply",
        "<!DOCTYPE l [<!ENTITY ext '.txt'><!ENTITY both 'x&ext;'>]><l><file>a&both;</file></l>", {{"ax.txt", ""}}},
    {"an entity holding markup splits runs where its markup stands",
        "<!DOCTYPE l [<!ENTITY e 'b<i>c</i>d'>]><l><file>a&e;e</file></l>", {{"ab c de", ""}}},
    {"attribute defaults of the internal subset apply", "<!DOCTYPE l [<!ATTLIST file size CDATA '0'>]><l><file>a</file><file size='7'>b</file></l>",
        {{"a", "0"}, {"b", "7"}}},
    {"an attribute declared other than CDATA is trimmed and collapsed",
        "<!DOCTYPE l [<!ATTLIST file size NMTOKENS #IMPLIED>]><l><file size='  1 \t 2  '>a</file></l>",
        {{"a", "1 2"}}},
    {"line ends in a CDATA section are read as LF", "<l><file><![CDATA[a\r\nb\rc]]></file></l>", {{"a\nb\nc", ""}}},
    {"names outside ASCII in UTF-8", "<l><file>\xC3\xA9t\xC3\xA9-\xE2\x82\xAC-\xF0\x9F\x98\x80.txt</file></l>",
        {{"\xC3\xA9t\xC3\xA9-\xE2\x82\xAC-\xF0\x9F\x98\x80.txt", ""}}},
};

// Makes every row a test of its own, so one broken rule does not hide the others.
INSTANTIATE_TEST_SUITE_P(Rules, FileEntriesTest, testing::ValuesIn(kEntryCases));

TEST(FileListDocument, StartsEmpty)
{
    ScriptedServer server;
    FileListDocument document(server.Fetcher());
    EXPECT_FALSE(document.HasFileList());
    EXPECT_TRUE(document.FileEntries().empty());
}

TEST(FileListDocument, AnAddressThatIsNotHttpIsNeverFetched)
{
    // The message quotes the address and doubles any apostrophe inside it, as the last row shows.
    // Here the address is given in full, since there is no http scheme to leave out.
    const std::pair<std::string, std::string> cases[] = {
        {"C:\\lists\\list.xml", "File 'C:\\lists\\list.xml' could not be found"},
        {"list.xml?getFileList=1", "File 'list.xml?getFileList=1' could not be found"},
        {"ftp://127.0.0.1/l.php?getFileList=1", "File 'ftp://127.0.0.1/l.php?getFileList=1' could not be found"},
        {"file://127.0.0.1/l.php?getFileList=1", "File 'file://127.0.0.1/l.php?getFileList=1' could not be found"},
        {"it's.xml", "File 'it''s.xml' could not be found"},
    };
    for (const auto& [address, message] : cases) {
        SCOPED_TRACE(address);
        ScriptedServer server;
        FileListDocument document(server.Fetcher());
        EXPECT_EQ(ThrownMessage([&] { document.LoadFileList(address); }), message);
        // The message alone would not prove this, as the fetcher words its own failure in a
        // similar way.
        EXPECT_TRUE(server.asked.empty());
        EXPECT_FALSE(document.HasFileList());
    }
}

TEST(FileListDocument, HttpAndHttpsAreMatchedInAnyLetterCase)
{
    // The table is keyed by the exact address, so the load succeeds only if the address reaches
    // the fetcher with its letter case unchanged.
    for (const std::string address : {"HTTP://127.0.0.1/l.php?getFileList=1", "hTTpS://127.0.0.1/l.php?getFileList=1"}) {
        SCOPED_TRACE(address);
        ScriptedServer server;
        server.answers[address] = "<l><file>a</file></l>";
        FileListDocument document(server.Fetcher());
        document.LoadFileList(address);
        EXPECT_EQ(NamesAndSizes(document), (Entries {{"a", ""}}));
    }
}

TEST(FileListDocument, AnEmptyHttpsListNamesTheAddressWithoutItsScheme)
{
    ScriptedServer server;
    FileListDocument document(server.Fetcher());
    server.answers["https://127.0.0.1/l.php?getFileList=1"] = "";
    EXPECT_EQ(ThrownMessage([&] { document.LoadFileList("https://127.0.0.1/l.php?getFileList=1"); }),
        "File '127.0.0.1/l.php?getFileList=1' could not be found");
}

TEST(FileListDocument, AFailedLoadEmptiesTheDocumentAndPassesTheMessageOn)
{
    ScriptedServer server;
    server.answers[kListAddress] = "<l><file>a</file></l>";
    FileListDocument document(server.Fetcher());
    document.LoadFileList(kListAddress);
    // Makes sure the first failing load has a list to discard; otherwise the checks for an empty
    // document would prove nothing.
    ASSERT_TRUE(document.HasFileList());

    // The columns count from 1. The complete list in the second row is 21 characters long, so the
    // surplus text starts at 22; the third body is 49 long and its end is reported at 50, naming
    // the element still open.
    const std::pair<std::string, std::string> failures[] = {
        {"", "File '127.0.0.1/download.php?getFileList=1' could not be found"},
        {"<l><file>a</file></l>trailing", "Extra content at the end of the document (line 1, column 22)"},
        {"<html><body><h1>Internal Server Error</h1></body>", "Unexpected end of file: element <html> is not closed (line 1, column 50)"},
    };
    for (const auto& [body, message] : failures) {
        SCOPED_TRACE(message);
        server.answers[kListAddress] = body;
        EXPECT_EQ(ThrownMessage([&] { document.LoadFileList(kListAddress); }), message);
        EXPECT_FALSE(document.HasFileList());
        EXPECT_TRUE(document.FileEntries().empty());
    }
}

TEST(FileListDocument, TheFetchersMessageReachesTheCaller)
{
    FileListDocument document([](const std::string&) -> std::string { throw Error("Http data not available"); });
    EXPECT_EQ(ThrownMessage([&] { document.LoadFileList(kListAddress); }), "Http data not available");
    EXPECT_FALSE(document.HasFileList());
}

TEST(FileListDocument, RemovedEntriesLeaveLaterListsAndStayReadableInEarlierOnes)
{
    ScriptedServer server;
    server.answers[kListAddress] = "<l><file size='1'>a</file><file size='2'>b</file><file size='3'>c</file></l>";
    FileListDocument document(server.Fetcher());
    document.LoadFileList(kListAddress);
    // Holds on to the entries as they are now; everything below removes through this list, not
    // through a new one.
    const FileEntryList before = document.FileEntries();
    ASSERT_EQ(before.size(), 3u);

    document.RemoveEntry(before[1]);
    EXPECT_EQ(NamesAndSizes(document), (Entries {{"a", "1"}, {"c", "3"}}));
    // The entry has left the document but is kept readable by the snapshot, so a caller may still
    // use its name and size after removing it.
    EXPECT_EQ(FileListDocument::EntryName(before[1]), "b");
    EXPECT_EQ(FileListDocument::EntrySize(before[1]), "2");

    document.RemoveEntry(before[0]);
    // Removal goes by the entry itself and not by its position, so the third entry can still be
    // removed after the first two have gone.
    document.RemoveEntry(before[2]);
    EXPECT_TRUE(document.FileEntries().empty());
    EXPECT_TRUE(document.HasFileList()) << "the root stays after its last entry is removed";

    // A reload does not disturb a snapshot taken before it.
    server.answers[kListAddress] = "<l><file>z</file></l>";
    // Replaces the whole document, while the entry read next comes from the one before it.
    document.LoadFileList(kListAddress);
    EXPECT_EQ(FileListDocument::EntryName(before[2]), "c");
    EXPECT_EQ(NamesAndSizes(document), (Entries {{"z", ""}}));
}

TEST(FileListDocument, RemovingAnEntryThatIsNotAChildOfTheRootFails)
{
    ScriptedServer server;
    server.answers[kListAddress] = "<l><file>a</file></l>";
    FileListDocument document(server.Fetcher());
    document.LoadFileList(kListAddress);
    const FileEntryList first = document.FileEntries();
    document.RemoveEntry(first[0]);

    // The same message is expected for all three kinds of foreign entry, so a caller cannot tell
    // them apart by it.
    const auto expectNotFound = [&](const FileEntry& entry) {
        EXPECT_EQ(ThrownMessage([&] { document.RemoveEntry(entry); }),
            "Node not found: the entry is not a child of the root element (DOM error 8)");
    };
    expectNotFound(first[0]);  // already removed
    // The reloaded list has the same content, an entry named a. The old entry must still be
    // refused, which shows that entries are matched by identity and not by name.
    document.LoadFileList(kListAddress);
    expectNotFound(first[0]);  // belongs to an earlier document
    expectNotFound(nullptr);
    // The refused removals left the new document's own entry in place.
    EXPECT_EQ(document.FileEntries().size(), 1u);
}

TEST(FileListDocument, FetchesTheExternalDtdRelativeToTheListsAddress)
{
    ScriptedServer server;
    const std::string list = "http://127.0.0.1/scripts/download.php?getFileList=1";
    // The first entry has no size and takes the DTD's default of 0, while the second keeps its 9.
    // The entity prefix is declared only in the DTD, so the name x-a.txt proves that the file was
    // read.
    server.answers[list] =
        "<?xml version='1.0'?><!DOCTYPE l SYSTEM 'dtd/list.dtd'><l><file>&prefix;a.txt</file><file size='9'>b</file></l>";
    server.answers["http://127.0.0.1/scripts/dtd/list.dtd"] =
        "<?xml encoding='UTF-8'?><!ENTITY prefix 'x-'><!ATTLIST file size CDATA '0'>";
    FileListDocument document(server.Fetcher());
    document.LoadFileList(list);
    // Exactly two requests, the list first. The DTD's path replaces everything after the last
    // slash of the list's path, query included, so dtd/list.dtd lands below /scripts/.
    EXPECT_EQ(server.asked, (std::vector<std::string> {list, "http://127.0.0.1/scripts/dtd/list.dtd"}));
    EXPECT_EQ(NamesAndSizes(document), (Entries {{"x-a.txt", "0"}, {"b", "9"}}));
}

TEST(FileListDocument, AnExternalDtdOffTheListsOriginIsRefusedWithoutARequest)
{
    ScriptedServer server;
    server.answers[kListAddress] = "<!DOCTYPE l SYSTEM 'file:///etc/passwd'><l/>";
    FileListDocument document(server.Fetcher());
    EXPECT_EQ(ThrownMessage([&] { document.LoadFileList(kListAddress); }),
        "External resource 'file:///etc/passwd' refused: it is not on the list's origin http://127.0.0.1");
    // The one request is for the list itself; the refusal comes before the fetcher is asked for
    // the DTD.
    EXPECT_EQ(server.asked.size(), 1u);
    EXPECT_FALSE(document.HasFileList());
}

}  // namespace
}  // namespace zsr
