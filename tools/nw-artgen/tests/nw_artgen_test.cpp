// nw-artgen end to end: each entry as "ipad_" at its size and "iphone_" at
// half (or at its own phone size), shared images once and unprefixed, an
// "iphone5_" image only for an entry with a phone5 size, shaded by state; a
// bad manifest
// line stops it with the file and line named and nothing written; and the
// build's bundle holds every entry of the real manifest. The images are read
// back with Qt's PNG reader.
#include <gtest/gtest.h>

#include <QColor>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "platform/testing/Process.h"
#include "platform/testing/TestHome.h"

namespace fs = std::filesystem;

namespace {

// Fixture for the tests that run the tool as a separate process. Everything hangs off home_:
// manifest() writes the input there, the tool is given out() as its output folder, and read() and
// filesInOut() look at what it left behind.
class ArtgenTest : public ::testing::Test {
protected:
    // The temporary stream is destroyed at the end of its statement, which flushes and closes the
    // file before the tool opens it. A second call overwrites the first text, so a loop over cases
    // reuses one path.
    fs::path manifest(const std::string& text) {
        const fs::path p = home_.root() / "manifest.json";
        std::ofstream(p) << text;
        return p;
    }
    // Only names the folder: the tool has to create it, and a run that stops earlier leaves it
    // absent.
    fs::path out() const { return home_.root() / "images"; }
    // A missing or unreadable file gives a null image, which the tests catch with isNull() or as a
    // size of 0 x 0.
    static QImage read(const fs::path& p) { return QImage(QString::fromStdString(p.string())); }
    // Counts whatever lies in the folder, so a leftover temporary file would show up too. The
    // existence check comes first because directory_iterator throws on a missing folder.
    std::size_t filesInOut() const {
        if (!fs::exists(out())) return 0;
        return static_cast<std::size_t>(std::distance(fs::directory_iterator(out()), fs::directory_iterator()));
    }

    nw::testing::TestHome home_;
};

TEST_F(ArtgenTest, WritesEachEntryForTabletAndPhone) {
    // Some entry lines end in a comma and some do not, which covers the optional comma as well.
    // The cell.png entry spans two C++ literals but is one manifest line, as the format requires.
    const auto m = manifest(
        "[\n"
        "{\"name\": \"nw_fill_red.png\", \"size\": [40, 20], \"kind\": \"fill\", \"color\": \"#ff0000\"},\n"
        "{\"name\": \"nw_btn_play_on.png\", \"size\": [75, 51], \"kind\": \"button\", \"label\": \"Play\", \"state\": \"on\"}\n"
        "{\"name\": \"common_nw_btn_clear.png\", \"size\": [1, 1], \"kind\": \"clear\"}\n"
        "{\"name\": \"cell.png\", \"size\": [168, 70], \"kind\": \"fill\", \"color\": \"#00ff00\", "
        "\"phone\": [74, 57], \"phone5\": [89, 57]},\n"
        "{\"name\": \"short.png\", \"size\": [40, 20], \"kind\": \"fill\", \"phone\": [30, 30]}\n"
        "]\n");
    const auto r = nw::testing::runProcess({NW_ARTGEN_BIN, m.string(), out().string()});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    // Where no phone size is given the half rounds up: 75 x 51 becomes 38 x 26, since (75 + 1) / 2
    // = 38 and (51 + 1) / 2 = 26.
    struct Expect {
        const char* file;
        QSize size;
    } const expected[] = {{"ipad_nw_fill_red.png", {40, 20}},
                          {"iphone_nw_fill_red.png", {20, 10}},
                          {"ipad_nw_btn_play_on.png", {75, 51}},
                          {"iphone_nw_btn_play_on.png", {38, 26}},
                          {"common_nw_btn_clear.png", {1, 1}},
                          // Their own phone sizes, and an iphone5_ image where one is given.
                          {"ipad_cell.png", {168, 70}},
                          {"iphone_cell.png", {74, 57}},
                          {"iphone5_cell.png", {89, 57}},
                          {"ipad_short.png", {40, 20}},
                          {"iphone_short.png", {30, 30}}};
    for (const Expect& e : expected) {
        const QImage image = read(out() / e.file);
        ASSERT_FALSE(image.isNull()) << e.file;
        EXPECT_EQ(image.size(), e.size) << e.file;
    }
    // The ten expected files were all read above, so an equal count rules out any extra one, such
    // as iphone5_short.png.
    EXPECT_EQ(filesInOut(), std::size(expected)) << "no iphone5_ without a phone5 size, no shared image per device";
    // Drawn at the size, not cut from a scaled tablet image: filled to the corner.
    EXPECT_EQ(QColor(read(out() / "iphone5_cell.png").pixel(88, 56)), QColor(0, 255, 0));
    // A QColor built from a QRgb drops the alpha, so these comparisons cover the colour channels
    // only; transparency is tested through qAlpha.
    EXPECT_EQ(QColor(read(out() / "iphone_nw_fill_red.png").pixel(10, 5)), QColor(255, 0, 0));
    EXPECT_EQ(qAlpha(read(out() / "common_nw_btn_clear.png").pixel(0, 0)), 0);
    const QImage button = read(out() / "ipad_nw_btn_play_on.png");
    // (37, 25) is the centre of the 75 x 51 image.
    EXPECT_GT(qAlpha(button.pixel(37, 25)), 0) << "a button is drawn, not left clear";
}

// Four entries differ only in name and state, so a difference between the images comes from the
// state. The grey base leaves room to see a change towards lighter or towards blue.
TEST_F(ArtgenTest, TheStateShadesTheImage) {
    const auto m = manifest(
        "[\n"
        "{\"name\": \"off.png\", \"size\": [40, 40], \"kind\": \"fill\", \"color\": \"#808080\", \"state\": \"off\"},\n"
        "{\"name\": \"on.png\", \"size\": [40, 40], \"kind\": \"fill\", \"color\": \"#808080\", \"state\": \"on\"},\n"
        "{\"name\": \"dis.png\", \"size\": [40, 40], \"kind\": \"fill\", \"color\": \"#808080\", \"state\": \"dis\"},\n"
        "{\"name\": \"sel.png\", \"size\": [40, 40], \"kind\": \"fill\", \"color\": \"#808080\", \"state\": \"sel\"}\n"
        "]\n");
    ASSERT_EQ(nw::testing::runProcess({NW_ARTGEN_BIN, m.string(), out().string()}).exitCode, 0);
    struct Case {
        const char* file;
        bool lighter;
        // 102 is 0.4 of the full 255: the disabled image is see-through even in its middle.
        int alpha;       // at the centre
        bool blueRim;    // a selection rim along the edge
    } const cases[] = {{"ipad_off.png", false, 255, false},
                       {"ipad_on.png", true, 255, false},
                       {"ipad_dis.png", false, 102, false},
                       {"ipad_sel.png", false, 255, true}};
    for (const Case& c : cases) {
        const QImage image = read(out() / c.file).convertToFormat(QImage::Format_ARGB32);
        ASSERT_FALSE(image.isNull()) << c.file;
        const QColor centre = image.pixelColor(20, 20);
        EXPECT_NEAR(centre.alpha(), c.alpha, 2) << c.file;
        // Lightness is compared only where the centre is opaque. The base red is 0x80 and the
        // comparison is strict, so an unchanged or darker centre counts as not lighter.
        if (c.alpha == 255) {
            EXPECT_EQ(centre.red() > 0x80, c.lighter) << c.file << " " << centre.name().toStdString();
        }
        // One pixel in from the top edge, halfway across. Both conditions are needed: a light grey
        // could pass blue > 200, but its red would be as high. The other three states must show no
        // such rim.
        const QColor rim = image.pixelColor(20, 1);
        EXPECT_EQ(rim.blue() > 200 && rim.red() < 60, c.blueRim) << c.file << " " << rim.name().toStdString();
    }
}

// A label wider than its image at the size the image suggests is drawn
// smaller: it stays clear of the side edges, and is still drawn.
TEST_F(ArtgenTest, ALabelTooWideForItsImageShrinksToFitAcross) {
    // The test relies on an icon leaving its background clear: a filled one would give opaque side
    // columns whatever the label did.
    const auto m = manifest(
        "[\n"
        "{\"name\": \"ready.png\", \"size\": [24, 14], \"kind\": \"icon\", \"color\": \"#ffffff\", \"label\": \"READY\"},\n"
        "{\"name\": \"wide.png\", \"size\": [40, 20], \"kind\": \"icon\", \"color\": \"#ffffff\", \"label\": \"WWWWWW\"}\n"
        "]\n");
    ASSERT_EQ(nw::testing::runProcess({NW_ARTGEN_BIN, m.string(), out().string()}).exitCode, 0);
    for (const char* file : {"ipad_ready.png", "ipad_wide.png"}) {
        const QImage image = read(out() / file).convertToFormat(QImage::Format_ARGB32);
        ASSERT_FALSE(image.isNull()) << file;
        // edge is the highest alpha in the first and last columns; inked counts the pixels more
        // than half opaque.
        int edge = 0, inked = 0;
        for (int y = 0; y < image.height(); ++y) {
            edge = std::max({edge, qAlpha(image.pixel(0, y)), qAlpha(image.pixel(image.width() - 1, y))});
            for (int x = 0; x < image.width(); ++x) inked += qAlpha(image.pixel(x, y)) > 128;
        }
        // Below 64 of 255 allows faint smoothing at the sides but no solid stroke. The ink count
        // then stops an image with no label from passing.
        EXPECT_LT(edge, 64) << file << ": the label runs off the side";
        EXPECT_GT(inked, 10) << file;
    }
}

TEST_F(ArtgenTest, ABadManifestLineStopsItNamingFileAndLine) {
    const std::string good = "{\"name\": \"a.png\", \"size\": [4, 4], \"kind\": \"fill\"},\n";
    struct Case {
        std::string text;
        int line;
        const char* reason;
    } const cases[] = {
        {"[\n" + good + "{\"name\": \"b.png\", \"size\": [4, 4], \n]\n", 3, "not JSON"},
        {"[\n" + good + "{\"name\": \"b.png\", \"kind\": \"fill\"}\n]\n", 3, "size"},
        {"[\n" + good + "{\"name\": \"b.png\", \"size\": [0, 4], \"kind\": \"fill\"}\n]\n", 3, "size"},
        {"[\n" + good + "{\"name\": \"b.png\", \"size\": [4, 4], \"kind\": \"blob\"}\n]\n", 3, "kind"},
        {"[\n" + good + "{\"name\": \"../b.png\", \"size\": [4, 4], \"kind\": \"fill\"}\n]\n", 3, "name"},
        {"[\n" + good + "{\"name\": \"b.png\", \"size\": [4, 4], \"kind\": \"fill\", \"color\": \"pink\"}\n]\n", 3, "color"},
        {"[\n" + good + "{\"name\": \"b.png\", \"size\": [4, 4], \"kind\": \"fill\", \"state\": \"lit\"}\n]\n", 3, "state"},
        {"[\n" + good + "{\"name\": \"b.png\", \"size\": [4, 4], \"kind\": \"fill\", \"phone\": [2]}\n]\n", 3, "phone"},
        {"[\n" + good + "{\"name\": \"b.png\", \"size\": [4, 4], \"kind\": \"fill\", \"phone5\": [0, 2]}\n]\n", 3,
         "phone5"},
        {"[\n" + good + good + "]\n", 3, "twice"},
        {good + "]\n", 1, "["},
        {"[\n" + good, 2, "]"},
    };
    // The cases share one output folder, so the count of zero also depends on no earlier case
    // having written anything.
    for (const Case& c : cases) {
        const auto m = manifest(c.text);
        const auto r = nw::testing::runProcess({NW_ARTGEN_BIN, m.string(), out().string()});
        EXPECT_EQ(r.exitCode, 1) << c.text;
        const std::string where = m.string() + ":" + std::to_string(c.line) + ":";
        // rfind with position 0 matches only at the start, so the message must open with the
        // tool's name, the manifest path and the line, as in "nw-artgen: PATH:3:".
        EXPECT_EQ(r.err.rfind("nw-artgen: " + where, 0), 0u) << r.err;
        EXPECT_NE(r.err.find(c.reason), std::string::npos) << r.err;
        // Exactly one newline: the whole error is a single line.
        EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
        EXPECT_EQ(filesInOut(), 0u) << "nothing written for " << c.text;
    }
}

// Exit codes: 0 for help, 2 for wrong usage, 1 for a run that fails.
TEST_F(ArtgenTest, FollowsTheToolConventions) {
    EXPECT_EQ(nw::testing::runProcess({NW_ARTGEN_BIN, "--help"}).exitCode, 0);
    EXPECT_EQ(nw::testing::runProcess({NW_ARTGEN_BIN}).exitCode, 2);
    const auto missing = nw::testing::runProcess({NW_ARTGEN_BIN, (home_.root() / "none.json").string(), out().string()});
    EXPECT_EQ(missing.exitCode, 1);
    EXPECT_NE(missing.err.find("none.json"), std::string::npos) << missing.err;
    EXPECT_NE(missing.err.find("No such file"), std::string::npos) << missing.err;
    // The output folder is a plain file: the write fails, named.
    std::ofstream(home_.root() / "plain") << "x";
    // The manifest is valid, so only the output path can make this run fail. The tool names that
    // path both when it cannot make the folder and when it cannot write an image, so looking for
    // "plain" holds for either.
    const auto m = manifest("[\n{\"name\": \"a.png\", \"size\": [4, 4], \"kind\": \"fill\"}\n]\n");
    const auto blocked = nw::testing::runProcess({NW_ARTGEN_BIN, m.string(), (home_.root() / "plain").string()});
    EXPECT_EQ(blocked.exitCode, 1);
    EXPECT_NE(blocked.err.find("plain"), std::string::npos) << blocked.err;
    EXPECT_EQ(std::count(blocked.err.begin(), blocked.err.end(), '\n'), 1) << blocked.err;
}

// Runs no tool: it checks the images the build already made, at paths given by macros. The
// manifest is read here with Qt's JSON classes and not with parseManifest, so a mistake in that
// parser is not repeated in the check.
TEST(ArtgenBundle, TheBuildDrewEveryManifestEntry) {
    std::ifstream in(NW_ART_MANIFEST);
    ASSERT_TRUE(in) << NW_ART_MANIFEST;
    std::string line;
    int entries = 0;
    while (std::getline(in, line)) {
        if (line == "[" || line == "]" || line.empty()) continue;
        // Qt's parser rejects text after the object, so a comma left on would yield an empty
        // object and trip the assertion below.
        if (line.back() == ',') line.pop_back();
        const QJsonObject o = QJsonDocument::fromJson(QByteArray::fromStdString(line)).object();
        ASSERT_FALSE(o.isEmpty()) << line;
        const std::string name = o.value("name").toString().toStdString();
        const QSize size(o.value("size").toArray()[0].toInt(), o.value("size").toArray()[1].toInt());
        ++entries;
        if (name.rfind("common_", 0) == 0) {
            // Comparing sizes also proves the file is there, since a missing one reads as 0 x 0.
            EXPECT_EQ(QImage(QString::fromStdString(std::string(NW_ART_DIR) + "/" + name)).size(), size) << name;
            continue;
        }
        EXPECT_EQ(QImage(QString::fromStdString(std::string(NW_ART_DIR) + "/ipad_" + name)).size(), size) << name;
        // An absent key gives an empty array, hence the fallback size.
        auto sizeAt = [&](const char* key, QSize otherwise) {
            const QJsonArray a = o.value(key).toArray();
            return a.size() == 2 ? QSize(a[0].toInt(), a[1].toInt()) : otherwise;
        };
        // Must round as the tool does for a scale of 0.5: a width of 75 gives 38, and 1 stays 1.
        const QSize half(std::max(1, (size.width() + 1) / 2), std::max(1, (size.height() + 1) / 2));
        EXPECT_EQ(QImage(QString::fromStdString(std::string(NW_ART_DIR) + "/iphone_" + name)).size(),
                  sizeAt("phone", half))
                << name;
        // Without a phone5 size the expected value is 0 x 0, so an iphone5_ file that should not
        // exist fails here.
        const QSize phone5 = sizeAt("phone5", QSize(0, 0));  // a missing file reads as 0 x 0
        EXPECT_EQ(QImage(QString::fromStdString(std::string(NW_ART_DIR) + "/iphone5_" + name)).size(), phone5)
                << name << (phone5.isEmpty() ? " has no iphone5_ image" : "");
    }
    // Guards against a pass with nothing checked: an empty manifest would never enter the checks
    // above.
    EXPECT_GE(entries, 2);
}

}  // namespace
