/*
 * Checks shot_read, which resolves a requested name through the file index and name tables, loads
 * the file and parses it as a DTV3 or a VER2SHOT shot, reporting the resolved path and a failure
 * reason; it also covers shot_free and the damage note of shot_parse. The ShotRead fixture empties
 * the file index and the name tables before and after each test because both are shared state, and
 * build writes files into a temporary directory before indexing it. Shot bytes come from author
 * helpers that turn drafts into files.
 */
#include "shot/shot.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "author/files.h"
#include "author/shot.h"
#include "base/file_index.h"
#include "base/resolve.h"

namespace {

class ShotRead : public testing::Test {
  protected:
    void SetUp() override {
        file_index_clear();
        name_tables_clear();
    }
    void TearDown() override {
        file_index_clear();
        name_tables_clear();
    }
    // Writes the files and indexes the game directory.
    void build(const std::vector<std::pair<std::string, Bytes>>& files) {
        for (const auto& [path, data] : files)
            ASSERT_TRUE(write_file(dir / path, data));
        // Indexing runs after every file is written, so each one exists when the directory is
        // scanned.
        index_directory(dir.str().c_str(), "", 0);
    }
    TempDir dir;
};

Bytes dtv3_room() {
    DraftShot draft;
    draft.graphics.picture = "ROOM.ANM";
    draft.events = {hotspot(0, 0, 10, 10, {go_to("HALL")})};
    return dtv3_shot(draft);
}

// A VER2SHOT hall whose single BACK record returns and is remembered.
Bytes ver2_hall() {
    Ver2Draft draft;
    draft.header.picture = "HALL.ANM";
    draft.back = {"^Return"};
    return ver2_shot(draft);
}

Bytes cut(Bytes data, size_t size) {
    data.resize(size);
    return data;
}

TEST_F(ShotRead, ReadsEitherVariantOrReportsTheRequestedName) {
    Bytes ver2_bad_type = ver2_hall();
    // Byte 11 is the last byte of the four-byte type tag that follows the eight-byte VER2SHOT
    // magic, so this file keeps the magic but fails the type check.
    ver2_bad_type[11] = 'X';
    // Longer than the 65 characters that shot->name keeps.
    const std::string long_name(70, 'L');
    build({
        {"ROOM", dtv3_room()},
        {"kesp/HALL", ver2_hall()},
        {"shots/DEEP.SHT", dtv3_room()},
        {long_name, ver2_hall()},
        {"TEXT", Bytes(400, 'x')},
        {"EMPTY", {}},
        {"SHORTVER2", cut(ver2_hall(), 281)},
        {"EXACTVER2", cut(ver2_hall(), 282)},
        {"BADTYPE", ver2_bad_type},
        {"NOINPT", dtv3_form({dtv3_grph({})})},
        {"MAGICONLY", cut(dtv3_room(), 12)},
        {"ELEVEN", cut(dtv3_room(), 11)},
        {"VER2ASDTV3",
         concat({Bytes{'F', 'O', 'R', 'M', 0, 0, 1, 0, 'D', 'T', 'V', '3'}, ver2_hall()})},
    });
    struct Case {
        const char* request;
        const char* file;  // nullptr: the read fails
        const char* picture;
        const char* reason = "";
    };
    const std::string long_request = long_name;
    // A VER2SHOT needs its whole 282-byte header, so 281 bytes fail and 282 pass; 12 bytes hold
    // the DTV3 magic and give the DTV3 length error, while 11 bytes are too short to be taken as
    // DTV3 at all. VER2ASDTV3 puts VER2SHOT data behind a DTV3 head, so it is read as DTV3 and
    // lacks a GRPH chunk. Lookup ignores case and a volume prefix and finds files in
    // subdirectories.
    const Case cases[] = {
        {"ROOM", "ROOM", "ROOM.ANM"},
        {"room", "ROOM", "ROOM.ANM"},
        {"HALL", "kesp/HALL", "HALL.ANM"},
        {"Volume:HALL", "kesp/HALL", "HALL.ANM"},
        {"DEEP.SHT", "shots/DEEP.SHT", "ROOM.ANM"},
        {long_request.c_str(), long_name.c_str(), "HALL.ANM"},
        {"EXACTVER2", "EXACTVER2", "HALL.ANM"},
        {"MISSING", nullptr, nullptr, "not found"},
        {"", nullptr, nullptr, "not found"},
        {"TEXT", nullptr, nullptr, "neither a DTV3 nor a VER2SHOT shot file"},
        {"EMPTY", nullptr, nullptr, "neither a DTV3 nor a VER2SHOT shot file"},
        {"SHORTVER2", nullptr, nullptr, "neither a DTV3 nor a VER2SHOT shot file"},
        {"BADTYPE", nullptr, nullptr, "neither a DTV3 nor a VER2SHOT shot file"},
        {"NOINPT", nullptr, nullptr, "DTV3 shot without an INPT chunk"},
        {"MAGICONLY", nullptr, nullptr, "DTV3 shot shorter than 20 bytes"},
        {"ELEVEN", nullptr, nullptr, "neither a DTV3 nor a VER2SHOT shot file"},
        {"VER2ASDTV3", nullptr, nullptr, "DTV3 shot without a GRPH chunk"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.request);
        testing::internal::CaptureStderr();
        // Preset so the check shows that shot_read overwrites the path instead of leaving it.
        std::string path = "stale";
        std::string why;
        ShotPtr shot = shot_read(c.request, &path, &why);
        // A failure writes exactly one "shot: cannot load" line naming the request; a success
        // writes none.
        std::string err = testing::internal::GetCapturedStderr();
        EXPECT_EQ(why, c.reason);
        if (!c.file) {
            EXPECT_EQ(shot, nullptr);
            EXPECT_EQ(err, "shot: cannot load '" + std::string(c.request) + "'\n");
            continue;
        }
        ASSERT_NE(shot, nullptr);
        EXPECT_EQ(err.find("shot:"), std::string::npos) << err;
        EXPECT_EQ(path, dir / c.file);
        // The shot keeps the name as requested, not the file's name, cut to 65 characters.
        EXPECT_EQ(std::string(shot->name), std::string(c.request).substr(0, 65));
        EXPECT_STREQ(shot->picture, c.picture);
    }
}

// A name that does not resolve empties the path, while one that resolves to an unreadable file
// still reports where it was found.
TEST_F(ShotRead, ResolvedPathIsEmptyWhenTheNameDoesNotResolve) {
    build({{"TEXT", Bytes(20, 'x')}});
    for (const char* name : {"MISSING", "TEXT"}) {
        SCOPED_TRACE(name);
        testing::internal::CaptureStderr();
        std::string path = "stale";
        EXPECT_EQ(shot_read(name, &path), nullptr);
        testing::internal::GetCapturedStderr();
        EXPECT_EQ(path, std::string(name) == "TEXT" ? dir / "TEXT" : "");
    }
    testing::internal::CaptureStderr();
    // A null name is logged like an empty one.
    EXPECT_EQ(shot_read(nullptr), nullptr);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "shot: cannot load ''\n");
}

// files.trn maps OLD to NEW and files.map maps NEW to SHOTS:N.S, which resolves to kesp/N.S, yet
// the shot carries the name first asked for. load_name_tables runs after build so its table files
// exist.
TEST_F(ShotRead, TranslatedNameKeepsTheRequestedName) {
    build({
        {"kesp/files.trn", {'O', 'L', 'D', '=', 'N', 'E', 'W', '\n'}},
        {"kesp/files.map", {'N', 'E', 'W', '=', 'S', 'H', 'O', 'T', 'S', ':', 'N', '.', 'S', '\n'}},
        {"kesp/N.S", dtv3_room()},
    });
    load_name_tables();
    std::string path;
    ShotPtr shot = shot_read("OLD", &path);
    ASSERT_NE(shot, nullptr);
    EXPECT_STREQ(shot->name, "OLD");
    EXPECT_EQ(path, dir / "kesp/N.S");
}

TEST_F(ShotRead, FreeReleasesAndAcceptsNone) {
    build({{"ROOM", dtv3_room()}});
    ShotPtr shot = shot_read("ROOM");
    ASSERT_NE(shot, nullptr);
    // shot_free takes the pointer by reference and nulls it; a second call on the null pointer is
    // accepted.
    shot_free(shot);
    EXPECT_EQ(shot, nullptr);
    shot_free(shot);
    EXPECT_EQ(shot, nullptr);
}

}  // namespace

namespace {

// The parse that notes damage and the one that does not must give the same events and avenue
// targets, so noting damage changes nothing that is read.
TEST(ShotParse, DamageReadAroundIsNotedAndChangesNothing) {
    DraftShot draft;
    draft.graphics.picture = "ROOM.ANM";
    draft.events = {hotspot(0, 0, 10, 10, {go_to("HALL"), go_to("YARD")})};
    const Bytes dtv3 = dtv3_shot(draft);
    Ver2Draft ver2;
    ver2.header.picture = "HALL.PIC";
    ver2.back = {"ROOM", "YARD"};
    const Bytes v2 = ver2_shot(ver2);
    // The whole DTV3 file less its "EOF " chunk and the last 10 bytes of the last AVNE.
    const Bytes dtv3_cut(dtv3.begin(), dtv3.end() - 8 - 10);
    Bytes dtv3_longer_form = dtv3;
    // The FORM size counts the file less its 8-byte head; 20 more makes the FORM claim 20 bytes
    // past the file's end.
    const uint32_t form_size = static_cast<uint32_t>(dtv3.size() - 8 + 20);
    for (int i = 0; i < 4; ++i)
        dtv3_longer_form[4 + i] = static_cast<uint8_t>(form_size >> (24 - 8 * i));
    const Bytes v2_cut(v2.begin(), v2.end() - 8 - 5);  // into the second BACK record
    struct Case {
        const char* name;
        Bytes file;
        const char* damage;
    };
    const Case cases[] = {
        {"whole DTV3", dtv3, ""},
        {"whole VER2SHOT", v2, ""},
        {"DTV3 cut in an avenue", dtv3_cut, "truncated (the 'AVNE' chunk is cut short)"},
        {"DTV3 longer FORM", dtv3_longer_form,
         "truncated (the file ends 20 bytes before its FORM does)"},
        {"VER2SHOT cut in a record", v2_cut, "truncated (the 'BACK' record is cut short)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string damage;
        ShotPtr noted = shot_parse(c.file.data(), c.file.size(), nullptr, &damage);
        ShotPtr plain = shot_parse(c.file.data(), c.file.size());
        ASSERT_NE(noted, nullptr);
        ASSERT_NE(plain, nullptr);
        EXPECT_EQ(damage, c.damage);
        ASSERT_EQ(noted->events.size(), plain->events.size());
        for (size_t e = 0; e < noted->events.size(); ++e) {
            ASSERT_EQ(noted->events[e].avenues.size(), plain->events[e].avenues.size());
            for (size_t a = 0; a < noted->events[e].avenues.size(); ++a)
                EXPECT_STREQ(noted->events[e].avenues[a].target,
                             plain->events[e].avenues[a].target);
        }
    }
}

}  // namespace
