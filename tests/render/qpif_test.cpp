/*
 * Runs CQPIFMaker over special page records built by hand and checks the XML ticket it writes.
 * TicketMgr stands in for the device and answers from maps: the settings, the options with their
 * attributes, and the summary block as raw bytes. The record builders make the bytes, Summary
 * packs them behind a count, and the fixture's Ticket stores the block and asks a new maker for
 * the text. The manager keeps its contents inside one test, so a changed setting or attribute
 * counts for the tickets made after it.
 */
#include <gtest/gtest.h>
#include <libxml/parser.h>

#include <list>
#include <map>
#include <string>
#include <vector>

#include "common/qpifmaker.h"
#include "model/devicemodelmgr.h"
#include "specialpages/sprecords.h"

namespace {

using namespace Kwpf;

// A manager with the settings and option attributes of a device that writes the ticket.
class TicketMgr : public CDeviceModelMgr {
public:
    std::map<std::string, std::string> settings;
    std::vector<BYTE> summary;
    bool summaryReadFails = false;
    std::map<std::string, std::vector<std::string>> options;               // feature -> options
    std::map<std::string, std::string> attributes;                         // "feature/option/keyword"

    // Adds the option at the end of its feature's list and files each attribute under feature,
    // option and keyword. Keywords keep their star and colon, so *Value: and *QPIFValue: are
    // separate entries.
    void Option(const std::string& feature, const std::string& option, std::map<std::string, std::string> attrs) {
        options[feature].push_back(option);
        for (const auto& [keyword, value] : attrs) attributes[feature + "/" + option + "/" + keyword] = value;
    }

    HRESULT GetOptionString(const std::string& feature, std::string& option) override {
        auto it = settings.find(feature);
        if (it == settings.end()) return E_FAIL;
        option = it->second;
        return S_OK;
    }
    // Works in two steps: a null buffer just reports the size, and the call with a buffer must
    // then offer at least that many bytes.
    HRESULT GetOptionValue(const std::string& feature, BYTE* buffer, DWORD* size) override {
        if (feature != "SpecialPagesSummary" || !size) return E_FAIL;
        if (!buffer) {
            *size = static_cast<DWORD>(summary.size());
            return S_OK;
        }
        // The flag is looked at after the size query, which still succeeds, so a test can have a
        // block of known size whose data cannot be read.
        if (summaryReadFails || *size < summary.size()) return E_FAIL;
        std::copy(summary.begin(), summary.end(), buffer);
        *size = static_cast<DWORD>(summary.size());
        return S_OK;
    }
    HRESULT EnumOptionsList(const std::string& feature, std::list<std::string>& list, DWORD) override {
        auto it = options.find(feature);
        if (it == options.end()) return E_FAIL;
        list.assign(it->second.begin(), it->second.end());
        return S_OK;
    }
    HRESULT GetOptionAttributeList(const std::string& feature, const std::string& option,
                                   const std::string& attribute, std::vector<std::string>& values) override {
        auto it = attributes.find(feature + "/" + option + "/" + attribute);
        if (it == attributes.end()) return E_FAIL;
        values = {it->second};
        return S_OK;
    }
};

// Record builders in the layout of the summary.
std::vector<BYTE> Cover(BYTE kind, BYTE printing, SHORT size, BYTE tray = 0, WORD length = 0, WORD width = 0) {
    // The second byte is the length of the record, 14. Words are stored low byte first: size 256
    // gives 0, 1 and length 2970 gives 0x9A, 0x0B. The fixed 2 and 1 are the numbers of the colour
    // White and the type Plain in SetUp.
    return {kind, 14, 0, static_cast<BYTE>(size), static_cast<BYTE>(size >> 8), 2, 1, printing, tray, 0,
            static_cast<BYTE>(length), static_cast<BYTE>(length >> 8), static_cast<BYTE>(width),
            static_cast<BYTE>(width >> 8)};
}
std::vector<BYTE> Insert(BYTE position, WORD page, WORD count, SHORT size, BYTE tray = 0) {
    // The record has 17 bytes. Count and page keep their low byte alone, so tests must stay below
    // 256. The last four bytes are fixed at 2970 and 2100, the custom paper in tenths of a
    // millimetre.
    return {3, 17, position, static_cast<BYTE>(size), static_cast<BYTE>(size >> 8), 2, 1, tray, 0,
            static_cast<BYTE>(count), 0, static_cast<BYTE>(page), 0, 0x9A, 0x0B, 0x34, 0x08};
}
std::vector<BYTE> Exception(WORD first, WORD last, BYTE sides, SHORT size) {
    // The record has 16 bytes, with neither position nor tray. First and last page are limited to
    // 255 as well.
    return {4, 16, static_cast<BYTE>(size), static_cast<BYTE>(size >> 8), 2, 1, sides, 0,
            static_cast<BYTE>(first), 0, static_cast<BYTE>(last), 0, 0x9A, 0x0B, 0x34, 0x08};
}
std::vector<BYTE> Summary(const std::vector<std::vector<BYTE>>& records) {
    // The head has four bytes with the number of records in the first, so record data begins at
    // offset 4. Zeros fill the block up to its fixed size; records beyond that size would be cut
    // off.
    std::vector<BYTE> block(4, 0);
    block[0] = static_cast<BYTE>(records.size());
    for (const auto& r : records) block.insert(block.end(), r.begin(), r.end());
    block.resize(kSpecialPagesBlockSize, 0);
    return block;
}

class QPIFTest : public ::testing::Test {
protected:
    // A record holds numbers and a ticket holds words, with two lookups between them: type 1 is
    // matched with *Value: of SPPaperType, which names Plain, and PaperType/Plain then gives
    // stationery. Duplex and CoverPrintingOptions carry both attributes on one option.
    void SetUp() override {
        mgr.settings["pfsst_QPIF_SpecialPages"] = "ON";
        mgr.Option("PaperType", "Plain", {{"*QPIFSyntax:", "keyword"}, {"*QPIFValue:", "stationery"}});
        mgr.Option("SPPaperType", "Plain", {{"*Value:", "1"}});
        mgr.Option("PaperColor", "White", {{"*QPIFSyntax:", "keyword"}, {"*QPIFValue:", "white"}});
        mgr.Option("SPPaperColor", "White", {{"*Value:", "2"}});
        mgr.Option("Duplex", "None", {{"*Value:", "0"}, {"*QPIFSyntax:", "keyword"}, {"*QPIFValue:", "one-sided"}});
        mgr.Option("Duplex", "Book", {{"*Value:", "1"}, {"*QPIFSyntax:", "keyword"}, {"*QPIFValue:", "two-sided-long-edge"}});
        mgr.Option("CoverPrintingOptions", "PrintOff",
                   {{"*Value:", "0"}, {"*QPIFSyntax:", "keyword"}, {"*QPIFValue:", "no-cover"}});
        mgr.Option("CoverPrintingOptions", "PrintOnFront",
                   {{"*Value:", "1"}, {"*QPIFSyntax:", "keyword"}, {"*QPIFValue:", "print-front"}});
        mgr.Option("SPPaperSize", "A4", {{"*Value:", "9"}, {"*QPIFSyntax:", "integer"}, {"*QPIFValue:", "(21000,29700)"}});
        // This option has no *QPIFValue:, so for size 256 the dimensions come from the record
        // itself: 2100 x 2970 becomes 21000 x 29700.
        mgr.Option("SPPaperSize", "SpecifySize", {{"*Value:", "256"}});
        mgr.Option("SPTray8Inserter", "Off", {{"*Value:", "0"}});
        mgr.Option("SPTray8Inserter", "On", {{"*Value:", "1"}});
        mgr.Option("InsertOptions", "Before", {{"*Value:", "1"}});
        mgr.Option("InsertOptions", "After", {{"*Value:", "2"}});
    }

    // MakeHeader has to return true even when no ticket results, so an empty string is a valid
    // answer here.
    std::string Ticket(const std::vector<std::vector<BYTE>>& records) {
        mgr.summary = Summary(records);
        CQPIFMaker maker(&mgr);
        std::string out;
        EXPECT_TRUE(maker.MakeHeader(out));
        return out;
    }

    static int Count(const std::string& text, const std::string& what) {
        int n = 0;
        for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
        return n;
    }

    TicketMgr mgr;
};

TEST_F(QPIFTest, ExampleTicketByteForByte) {
    // A front cover, inserts after pages 3 and 5 (the second from the inserter) and an exception
    // for pages 8 to 9, all on a custom 210.0 x 297.0 mm paper.
    const std::string ticket = Ticket({Cover(1, 1, 256, 0, 2970, 2100), Insert(2, 3, 1, 256), Insert(2, 5, 1, 256, 1),
                                       Exception(8, 9, 1, 256)});
    // The digit in front of each line is its depth in tabs. The first insert describes its paper
    // in full; the second has tray byte 1, which is SPTray8Inserter On, and is written as
    // interposer without colour or size. Sides 1 of the exception is the Duplex option Book.
    const char* lines[] = {
        "0<qpif version=\"1.0\" vpss-version=\"2.06\" xml:lang=\"en-US\">",
        "1<job-template-attributes>",
        "2<cover-front syntax=\"collection\">",
        "3<cover-type syntax=\"keyword\">print-front</cover-type>",
        "3<media-col syntax=\"collection\">",
        "4<media-type syntax=\"keyword\">stationery</media-type>",
        "4<media-color syntax=\"keyword\">white</media-color>",
        "4<media-size syntax=\"collection\">",
        "5<x-dimension syntax=\"integer\">21000</x-dimension>",
        "5<y-dimension syntax=\"integer\">29700</y-dimension>",
        "4</media-size>",
        "3</media-col>",
        "2</cover-front>",
        "2<insert-sheet syntax=\"1setOf\">",
        "3<value syntax=\"collection\">",
        "4<insert-after-page-number syntax=\"integer\">3</insert-after-page-number>",
        "4<insert-count syntax=\"integer\">1</insert-count>",
        "4<media-col syntax=\"collection\">",
        "5<media-type syntax=\"keyword\">stationery</media-type>",
        "5<media-color syntax=\"keyword\">white</media-color>",
        "5<media-size syntax=\"collection\">",
        "6<x-dimension syntax=\"integer\">21000</x-dimension>",
        "6<y-dimension syntax=\"integer\">29700</y-dimension>",
        "5</media-size>",
        "4</media-col>",
        "3</value>",
        "3<value syntax=\"collection\">",
        "4<insert-after-page-number syntax=\"integer\">5</insert-after-page-number>",
        "4<insert-count syntax=\"integer\">1</insert-count>",
        "4<media-col syntax=\"collection\">",
        "5<media-type syntax=\"name\">interposer</media-type>",
        "4</media-col>",
        "3</value>",
        "2</insert-sheet>",
        "2<page-overrides syntax=\"1setOf\">",
        "3<value syntax=\"collection\">",
        "4<input-documents syntax=\"1setOf\">",
        "5<value syntax=\"rangeOfInteger\">",
        "6<lower-bound syntax=\"integer\">1</lower-bound>",
        "6<upper-bound syntax=\"integer\">1</upper-bound>",
        "5</value>",
        "4</input-documents>",
        "4<pages syntax=\"1setOf\">",
        "5<value syntax=\"rangeOfInteger\">",
        "6<lower-bound syntax=\"integer\">8</lower-bound>",
        "6<upper-bound syntax=\"integer\">9</upper-bound>",
        "5</value>",
        "4</pages>",
        "4<sides syntax=\"keyword\">two-sided-long-edge</sides>",
        "4<media-col syntax=\"collection\">",
        "5<media-type syntax=\"keyword\">stationery</media-type>",
        "5<media-color syntax=\"keyword\">white</media-color>",
        "5<media-size syntax=\"collection\">",
        "6<x-dimension syntax=\"integer\">21000</x-dimension>",
        "6<y-dimension syntax=\"integer\">29700</y-dimension>",
        "5</media-size>",
        "4</media-col>",
        "3</value>",
        "2</page-overrides>",
        "1</job-template-attributes>",
        "0</qpif>",
    };
    std::string expected = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>";
    for (const char* line : lines) {
        // Turns the digit into that many tabs and puts the line end in front, so the ticket stops
        // at its last tag with no line end after it.
        expected += "\r\n" + std::string(static_cast<size_t>(line[0] - '0'), '\t') + (line + 1);
    }
    EXPECT_EQ(ticket, expected);
    // The parser returns null for text that is not well formed. The document belongs to the
    // caller, and xmlFreeDoc accepts null after a failure.
    xmlDocPtr doc = xmlReadMemory(ticket.data(), static_cast<int>(ticket.size()), "ticket.xml", nullptr, XML_PARSE_NONET);
    EXPECT_NE(doc, nullptr);
    xmlFreeDoc(doc);
}

TEST_F(QPIFTest, GroupingOfRecords) {
    // Neighbouring inserts share one element, and so do neighbouring exceptions, but a record of
    // another kind in between closes the group: insert, exception, insert gives two. Two front
    // covers stay separate.
    EXPECT_EQ(Count(Ticket({Insert(2, 1, 1, 9), Insert(2, 2, 1, 9)}), "<insert-sheet "), 1);
    EXPECT_EQ(Count(Ticket({Insert(2, 1, 1, 9), Exception(2, 2, 0, 9), Insert(2, 3, 1, 9)}), "<insert-sheet "), 2);
    EXPECT_EQ(Count(Ticket({Cover(1, 1, 9), Cover(1, 1, 9)}), "<cover-front "), 2);
    EXPECT_EQ(Count(Ticket({Exception(1, 1, 0, 9), Exception(3, 4, 0, 9)}), "<page-overrides "), 1);
}

TEST_F(QPIFTest, BookletSkipsTheBackCoverAfterAFrontCover) {
    mgr.settings["BookletFinishing"] = "Fold";
    std::string ticket = Ticket({Cover(1, 1, 9), Cover(2, 1, 9)});
    EXPECT_EQ(Count(ticket, "<cover-front "), 1);
    EXPECT_EQ(Count(ticket, "<cover-back "), 0);
    ticket = Ticket({Cover(2, 1, 9), Insert(2, 1, 1, 9)});
    EXPECT_EQ(Count(ticket, "<cover-back "), 1);  // first record: written
    // Removing BookletFinishing first leaves BookletLayout as the one sign of a booklet, so On and
    // Off are compared by themselves.
    mgr.settings.erase("BookletFinishing");
    mgr.settings["BookletLayout"] = "On";
    EXPECT_EQ(Count(Ticket({Cover(1, 1, 9), Cover(2, 1, 9)}), "<cover-back "), 0);
    mgr.settings["BookletLayout"] = "Off";
    EXPECT_EQ(Count(Ticket({Cover(1, 1, 9), Cover(2, 1, 9)}), "<cover-back "), 1);
}

TEST_F(QPIFTest, InsertBeforeIsPageZeroAndPaperSizeFromTheDescription) {
    // Position 1 is the option Before in SetUp. It yields page 0, and page 12 of the record goes
    // unused, while the count 2 is taken as it is.
    const std::string ticket = Ticket({Insert(1, 12, 2, 9)});
    EXPECT_NE(ticket.find("<insert-after-page-number syntax=\"integer\">0</insert-after-page-number>"),
              std::string::npos);
    EXPECT_NE(ticket.find("<insert-count syntax=\"integer\">2</insert-count>"), std::string::npos);
    EXPECT_NE(ticket.find("<x-dimension syntax=\"integer\">21000</x-dimension>"), std::string::npos);
    EXPECT_NE(ticket.find("<y-dimension syntax=\"integer\">29700</y-dimension>"), std::string::npos);
}

TEST_F(QPIFTest, MissingValuesLeaveOnlyTheirElementOut) {
    // Unknown paper type, colour and size numbers; unknown sides.
    std::vector<BYTE> exception = Exception(1, 2, 7, 77);
    // Bytes 4 and 5 of an exception are colour and type. SetUp has no option for 99, 98, size 77
    // or sides 7, so each lookup fails by itself and the media-col around them remains.
    exception[4] = 99;
    exception[5] = 98;
    const std::string ticket = Ticket({exception});
    EXPECT_EQ(Count(ticket, "<media-type"), 0);
    EXPECT_EQ(Count(ticket, "<media-color"), 0);
    EXPECT_EQ(Count(ticket, "<media-size"), 0);
    EXPECT_EQ(Count(ticket, "<sides"), 0);
    EXPECT_EQ(Count(ticket, "<media-col syntax=\"collection\">"), 1);
    // A malformed "*QPIFValue:" leaves the size out as well.
    mgr.attributes["SPPaperSize/A4/*QPIFValue:"] = "21000x29700";
    EXPECT_EQ(Count(Ticket({Insert(2, 1, 1, 9)}), "<media-size"), 0);
}

TEST_F(QPIFTest, NoTicketAtAll) {
    // Printing number 5 matches no cover option, and this drops the whole ticket, including the
    // valid insert before it, whereas an unknown paper number costs just its own element.
    struct Case {
        const char* name;
        std::vector<std::vector<BYTE>> records;
    } cases[] = {
        {"no records", {}},
        {"cover without a cover type", {Insert(2, 1, 1, 9), Cover(1, 5, 9)}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Ticket(c.records), "") << c.name;
    }
    std::vector<BYTE> damaged = Summary({Insert(2, 1, 1, 9)});
    damaged[4] = 9;  // unknown record type
    mgr.summary = damaged;
    // The string starts with text of its own to show that MakeHeader leaves it alone when there is
    // no ticket, and still reports success.
    std::string out = "PJL";
    CQPIFMaker maker(&mgr);
    EXPECT_TRUE(maker.MakeHeader(out));
    EXPECT_EQ(out, "PJL");
    mgr.summary = Summary({Insert(2, 1, 1, 9)});
    mgr.summaryReadFails = true;
    EXPECT_TRUE(maker.MakeHeader(out));
    EXPECT_EQ(out, "PJL");
    mgr.summaryReadFails = false;
    // The setting is compared with regard to case: On does not enable the ticket, ON does.
    mgr.settings["pfsst_QPIF_SpecialPages"] = "On";
    EXPECT_FALSE(maker.IsEnabled());
    mgr.settings["pfsst_QPIF_SpecialPages"] = "ON";
    EXPECT_TRUE(maker.IsEnabled());
}

TEST_F(QPIFTest, ValuesAreEscapedSoTheTicketStaysWellFormed) {
    // One value goes into element text and the other into an attribute, each with characters that
    // would break it there: the ampersand and angle brackets in text, and the quote in an
    // attribute, which would end at it.
    mgr.attributes["PaperType/Plain/*QPIFValue:"] = "a&b<c>";
    mgr.attributes["PaperColor/White/*QPIFSyntax:"] = "key\"word";
    const std::string ticket = Ticket({Insert(2, 1, 1, 9)});
    EXPECT_NE(ticket.find("<media-type syntax=\"keyword\">a&amp;b&lt;c&gt;</media-type>"), std::string::npos);
    EXPECT_NE(ticket.find("<media-color syntax=\"key&quot;word\">"), std::string::npos);
    xmlDocPtr doc = xmlReadMemory(ticket.data(), static_cast<int>(ticket.size()), "ticket.xml", nullptr, XML_PARSE_NONET);
    EXPECT_NE(doc, nullptr);
    xmlFreeDoc(doc);
}

}  // namespace
