/*
 * Tests the edits sidecar, a text file holding a night's edits with a stamp on each, tied to one
 * recording by that recording's byte count and SHA-256. The first tests work on text alone: the
 * hash, the round trip, parse messages and AnalysisEditsHash. The SidecarFiles fixture then uses
 * real files. It saves beside the recording and refuses a sidecar belonging to another recording,
 * or a damaged one, unless replaceOther is set. It falls back to a data folder keyed by content
 * when the recording's folder is read-only, and picks the later-saved of two sidecars.
 */
#include "store/edits_sidecar.h"

#include <sys/stat.h>

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "store/file_io.h"
#include "store/night_edit_session.h"
#include "support/file_text.h"
#include "support/read_only_folder.h"
#include "support/temp_dir.h"

namespace nivarel {
namespace {

using testing::FileText;

TEST(Sha256, KnownDigests) {
  EXPECT_EQ(Sha256Hex(""), "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
  EXPECT_EQ(Sha256Hex("abc"), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
  EXPECT_EQ(Sha256Hex("abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq"),
            "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1");
  // Feeds one million 'a' bytes in uneven pieces. Even rounds add 1000 and an empty piece; odd
  // rounds add 999 and then one more, so each round adds 1000 while the piece sizes keep changing.
  Sha256 million;
  const std::string thousand(1000, 'a');
  for (int i = 0; i < 1000; ++i)
    million.Add(std::string_view(thousand).substr(0, i % 2 ? 999 : 1000)),
        million.Add(i % 2 ? "a" : "");
  EXPECT_EQ(million.HexDigest(),
            "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0");
}

// Writes the bytes in binary mode; the stream is a temporary, so the file is closed when the
// statement ends.
void WriteText(const std::filesystem::path& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

// These edits exercise escaping: a reason with a backslash and brackets, an interpretation with a
// newline and a tab, a non-ASCII name, and stamps from two users.
NightEdits SomeEdits() {
  NightEdits edits;
  edits.lightsOff = PeriodMark{1800, {"2026-12-14T21:00:00Z", "anna"}};
  edits.lightsOn = PeriodMark{30000, {"2026-12-14T21:00:05Z", "anna"}};
  edits.excluded = {{12000, 14700, "probe off", {"2026-12-14T21:01:00Z", "anna"}},
                    {400, 460, "flat held signal = 92\\93 [sic]", {"2026-12-14T21:02:00Z", "ben"}}};
  edits.report = {"1956-03-02",
                  "MRN 4711",
                  "Dr. Öztürk",
                  "Severe nocturnal hypoxaemia.\nRepeat on oxygen.\tThanks",
                  {"2026-12-14T21:03:00Z", "ben"}};
  return edits;
}

TEST(EditsSidecar, TextRoundTripKeepsEveryEditWithItsStamp) {
  const FileIdentity recording{123456, Sha256Hex("night")};
  const std::string text =
      FormatSidecar(SomeEdits(), recording, "NIGHT.dat", {"2026-12-14T22:00:00Z", "anna"});
  EXPECT_NE(text.find("[nivarel-edits]\nversion=1\n"), std::string::npos) << text;
  EXPECT_NE(text.find("reason=probe off\n"), std::string::npos) << text;
  // The newline and the tab are written as a backslash followed by n or t, so the value stays on
  // one line.
  EXPECT_NE(text.find("interpretation=Severe nocturnal hypoxaemia.\\nRepeat on oxygen.\\tThanks\n"),
            std::string::npos)
      << text;
  const auto parsed =
      ParseSidecar(std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
  ASSERT_TRUE(std::holds_alternative<ParsedSidecar>(parsed)) << std::get<std::string>(parsed);
  EXPECT_EQ(std::get<ParsedSidecar>(parsed).edits, SomeEdits());
  EXPECT_EQ(std::get<ParsedSidecar>(parsed).recording, recording);
  EXPECT_EQ(std::get<ParsedSidecar>(parsed).saved, "2026-12-14T22:00:00Z");
}

TEST(EditsSidecar, DamagedTextsSayWhatIsWrong) {
  const FileIdentity recording{10, Sha256Hex("x")};
  const std::string good = FormatSidecar(SomeEdits(), recording, "N.dat", {"t", "u"});
  const std::string header =
      "[nivarel-edits]\nversion=1\nrecording-bytes=10\nrecording-sha256=" + recording.sha256 + "\n";
  struct Case {
    std::string name;
    std::string text;
    std::string says;
  };
  // Each case must fail with a message containing says. The zero-byte case builds that byte with
  // an explicit length of one, since conversion from a plain literal would stop at it.
  const std::vector<Case> cases{
      {"empty", "", "does not begin with [nivarel-edits]"},
      {"cut short", good.substr(0, good.size() / 2), "ends early"},
      {"cut before its end line", good.substr(0, good.rfind("[end]")), "ends early"},
      {"binary", std::string("[nivarel-edits]\nversion=1\n\x01\x02\xff\xfe", 30),
       "not a text file"},
      {"a zero byte", header + std::string("\0", 1) + "[end]\n", "not a text file"},
      {"a newer format", "[nivarel-edits]\nversion=2\n[end]\n", "format version 2"},
      {"no version", "[nivarel-edits]\n[end]\n", "lacks version"},
      {"no hash", "[nivarel-edits]\nversion=1\nrecording-bytes=10\n[end]\n", "no SHA-256"},
      {"a negative second", header + "[exclusion]\nstart=-5\nend=10\n[end]\n", "start of line"},
      {"a second past any int", header + "[exclusion]\nstart=1\nend=99999999999\n[end]\n",
       "end of line"},
      {"an exclusion ending before it starts", header + "[exclusion]\nstart=50\nend=10\n[end]\n",
       "ends before it starts"},
      {"lights on before lights off", header + "[period]\nlights-off=50\nlights-on=10\n[end]\n",
       "lights on is not after lights off"},
      {"a broken escape", header + "[report]\nreviewer=a\\x\n[end]\n", "broken \\ escape"},
      {"a repeated key", header + "[exclusion]\nstart=1\nstart=2\nend=3\n[end]\n", "repeats"},
      {"an unknown section", header + "[settings]\n[end]\n", "no section of this format"},
      {"text after the end", good + "[exclusion]\nstart=1\nend=2\n", "follows [end]"},
      {"a stray line", header + "what is this\n[end]\n", "no key=value line"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto parsed = ParseSidecar(
        std::span(reinterpret_cast<const std::uint8_t*>(c.text.data()), c.text.size()));
    // Only the message alternative may come back, and finding says in it ties each case to its own
    // cause.
    ASSERT_TRUE(std::holds_alternative<std::string>(parsed));
    EXPECT_NE(std::get<std::string>(parsed).find(c.says), std::string::npos)
        << std::get<std::string>(parsed);
  }
}

TEST(EditsSidecar, AnalysisHashFollowsPeriodAndStretchesOnly) {
  NightEdits edits = SomeEdits();
  const std::string hash = AnalysisEditsHash(edits);
  EXPECT_EQ(hash.size(), 64u);
  // Empty edits hash to the digest of empty input, so nothing is fed in when marks and stretches
  // are absent.
  EXPECT_EQ(AnalysisEditsHash(NightEdits{}), Sha256Hex(""));
  edits.report.reviewer = "someone else";
  edits.excluded[0].stamp.who = "carl";
  std::swap(edits.excluded[0], edits.excluded[1]);
  // Changing the reviewer, a stamp's owner or the order of exclusions leaves the hash as it was.
  EXPECT_EQ(AnalysisEditsHash(edits), hash);
  edits.excluded[0].end += 1;
  EXPECT_NE(AnalysisEditsHash(edits), hash);
  edits = SomeEdits();
  edits.lightsOn.reset();
  // Removing lights on changes the hash, just as moving an exclusion's end by one second does.
  EXPECT_NE(AnalysisEditsHash(edits), hash);
}

// Gives each test a temporary folder holding a 25-byte recording, whose identity is taken once at
// construction. Tests that rewrite the recording must identify it again. The data folder path lies
// inside the temporary folder but is not created here.
class SidecarFiles : public ::testing::Test {
 protected:
  SidecarFiles() {
    WriteText(night_, "the recording's own bytes");
    identity_ = *IdentifyFile(night_);
  }

  SidecarLoad Load() const { return LoadSidecar(night_, identity_, dataFolder_); }
  SidecarSave Save(const NightEdits& edits, bool replaceOther = false) const {
    return SaveSidecar(night_, identity_, edits, dataFolder_, replaceOther);
  }

  testing::TempDir dir_;
  std::filesystem::path night_ = dir_ / "NIGHT.dat";
  std::filesystem::path dataFolder_ = dir_ / "data";
  FileIdentity identity_;
};

TEST_F(SidecarFiles, SavedBesideTheRecordingAndLoadedAgainWhileTheRecordingStaysAsItWas) {
  EXPECT_EQ(identity_.bytes, 25u);
  EXPECT_EQ(identity_.sha256, Sha256Hex("the recording's own bytes"));
  EXPECT_EQ(Load().state, SidecarState::kNone);
  const SidecarSave saved = Save(SomeEdits());
  ASSERT_EQ(saved.outcome, SidecarSaveOutcome::kSaved) << saved.message;
  // Where the recording's folder is writable, the sidecar goes beside the recording, under its
  // name plus .nivarel-edits.
  EXPECT_EQ(saved.path, dir_ / "NIGHT.dat.nivarel-edits");
  const SidecarLoad loaded = Load();
  EXPECT_EQ(loaded.state, SidecarState::kApplied);
  EXPECT_EQ(loaded.edits, SomeEdits());
  EXPECT_EQ(loaded.path, saved.path);
  EXPECT_EQ(FileText(night_), "the recording's own bytes");
  const std::string text = FileText(saved.path);
  EXPECT_NE(text.find("recording=NIGHT.dat\n"), std::string::npos);
  EXPECT_NE(text.find("saved-by=" + StampNow().who + "\n"), std::string::npos);
  std::vector<std::string> left;
  for (const auto& entry : std::filesystem::directory_iterator(dir_.path())) {
    left.push_back(entry.path().filename().string());
  }
  // The two entries are the recording and its sidecar; saving beside the recording creates no data
  // folder either.
  EXPECT_EQ(left.size(), 2u) << "no temporary file is left behind";
}

TEST_F(SidecarFiles, AnotherRecordingsSidecarIsRefusedAndNotReplacedWithoutAsking) {
  ASSERT_EQ(Save(SomeEdits()).outcome, SidecarSaveOutcome::kSaved);
  const std::string theirs = FileText(SidecarBeside(night_));
  // Growing the recording changes its byte count, so the earlier sidecar no longer matches.
  WriteText(night_, "the recording's own bytes, one byte more!");
  identity_ = *IdentifyFile(night_);
  const SidecarLoad loaded = Load();
  EXPECT_EQ(loaded.state, SidecarState::kOtherRecording);
  EXPECT_EQ(loaded.edits, NightEdits{});
  EXPECT_NE(loaded.message.find("belongs to another recording"), std::string::npos);

  const SidecarSave refused = Save(NightEdits{});
  EXPECT_EQ(refused.outcome, SidecarSaveOutcome::kWouldReplace);
  EXPECT_EQ(FileText(SidecarBeside(night_)), theirs);
  EXPECT_EQ(Save(SomeEdits(), true).outcome, SidecarSaveOutcome::kSaved);
  EXPECT_EQ(Load().state, SidecarState::kApplied);
}

// An open stopped from another thread leaves the recording unidentified, and so its sidecar
// unread.
TEST_F(SidecarFiles, AStoppedIdentificationIdentifiesNothing) {
  // The flag is already set, so identification stops at once and returns nothing. Open given the
  // same flag then yields empty edits even though a matching sidecar exists, while Open without
  // the flag reads them.
  const std::atomic<bool> stop{true};
  EXPECT_EQ(IdentifyFile(night_, &stop), std::nullopt);
  ASSERT_EQ(Save(SomeEdits()).outcome, SidecarSaveOutcome::kSaved);
  const NightEditSession stopped = NightEditSession::Open(night_, dataFolder_, &stop);
  EXPECT_EQ(stopped.edits(), NightEdits{});
  EXPECT_EQ(NightEditSession::Open(night_, dataFolder_).edits(), SomeEdits());
}

TEST_F(SidecarFiles, ASameLengthRecordingOfOtherContentIsAnotherRecording) {
  ASSERT_EQ(Save(SomeEdits()).outcome, SidecarSaveOutcome::kSaved);
  // The text has the same 25 bytes with the first word in capitals, so only the SHA-256 tells the
  // two recordings apart.
  WriteText(night_, "THE recording's own bytes");
  identity_ = *IdentifyFile(night_);
  EXPECT_EQ(Load().state, SidecarState::kOtherRecording);
}

TEST_F(SidecarFiles, DamagedSidecarsGiveAClearMessageAndAreNotOverwrittenWithoutAsking) {
  const std::filesystem::path sidecar = SidecarBeside(night_);
  const std::string good = FormatSidecar(SomeEdits(), identity_, "NIGHT.dat", {"t", "u"});
  struct Case {
    std::string name;
    std::function<void()> make;
    std::string says;
  };
  // Each case puts something at the sidecar path in place of whatever stood there: a cut text,
  // binary bytes, a text padded past kMaxSidecarBytes, a FIFO or a folder.
  const std::vector<Case> cases{
      {"truncated", [&] { WriteText(sidecar, good.substr(0, good.size() * 2 / 3)); }, "ends early"},
      {"binary",
       [&] {
         WriteText(sidecar, std::string("\x7f"
                                        "ELF\x02\x01\x01\0\0\0",
                                        10));
       },
       "not a text file"},
      {"huge",
       [&] {
         // The comma operator writes the good text first, then resizes the file to one byte past
         // the limit, which pads it with zero bytes.
         std::filesystem::resize_file((WriteText(sidecar, good), sidecar), kMaxSidecarBytes + 1);
       },
       "too large"},
      {"a FIFO", [&] { ASSERT_EQ(::mkfifo(sidecar.c_str(), 0644), 0); }, "not a regular file"},
      {"a folder", [&] { std::filesystem::create_directory(sidecar); }, "not a regular file"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::filesystem::remove_all(sidecar);
    c.make();
    const SidecarLoad loaded = Load();
    EXPECT_EQ(loaded.state, SidecarState::kDamaged);
    EXPECT_NE(loaded.message.find("is damaged: "), std::string::npos) << loaded.message;
    EXPECT_NE(loaded.message.find(c.says), std::string::npos) << loaded.message;
    EXPECT_NE(loaded.message.find(sidecar.string()), std::string::npos) << loaded.message;
    const auto before = std::filesystem::symlink_status(sidecar).type();
    const SidecarSave refused = Save(SomeEdits());
    EXPECT_EQ(refused.outcome, SidecarSaveOutcome::kWouldReplace);
    // The type read with symlink_status is unchanged, so a refused save neither replaces nor
    // follows what is there: a FIFO stays a FIFO and a folder stays a folder.
    EXPECT_EQ(std::filesystem::symlink_status(sidecar).type(), before);
  }
  std::filesystem::remove_all(sidecar);
  WriteText(sidecar, good.substr(0, good.size() * 2 / 3));
  // With replaceOther set, even a damaged sidecar is overwritten.
  EXPECT_EQ(Save(SomeEdits(), true).outcome, SidecarSaveOutcome::kSaved);
  EXPECT_EQ(Load().edits, SomeEdits());
}

TEST(EditsSidecarReadOnly, AReadOnlyFolderSendsTheEditsToTheDataFolderWhereTheyAreFoundAgain) {
  testing::ReadOnlyFolder folder;
  testing::TempDir data;
  const std::filesystem::path night = folder / "NIGHT.dat";
  WriteText(night, "a night on a read-only disc");
  if (!folder.MakeReadOnly()) GTEST_SKIP() << folder.whyNot();
  const FileIdentity identity = *IdentifyFile(night);
  const SidecarSave saved = SaveSidecar(night, identity, SomeEdits(), data.path(), false);
  ASSERT_EQ(saved.outcome, SidecarSaveOutcome::kSaved) << saved.message;
  // Falls back to an edits folder inside the data folder, with the file named by the recording's
  // SHA-256.
  EXPECT_EQ(saved.path, data / "edits" / (identity.sha256 + ".nivarel-edits"));
  EXPECT_FALSE(std::filesystem::exists(SidecarBeside(night)));
  const SidecarLoad loaded = LoadSidecar(night, identity, data.path());
  EXPECT_EQ(loaded.state, SidecarState::kApplied);
  EXPECT_EQ(loaded.edits, SomeEdits());
  // The same recording copied elsewhere finds its edits by its content.
  testing::TempDir elsewhere;
  std::filesystem::copy_file(night, elsewhere / "copy.dat");
  // The copy has the same bytes, so the original identity fits it. Its own folder holds no
  // sidecar, so the data folder supplies the edits.
  EXPECT_EQ(LoadSidecar(elsewhere / "copy.dat", identity, data.path()).edits, SomeEdits());
  EXPECT_EQ(FileText(night), "a night on a read-only disc");
}

TEST_F(SidecarFiles, OfTwoPlacesTheLaterSavedIsApplied) {
  NightEdits older = SomeEdits();
  older.excluded.pop_back();
  const std::filesystem::path inData = SidecarInDataFolder(dataFolder_, identity_);
  std::filesystem::create_directories(inData.parent_path());
  WriteText(SidecarBeside(night_),
            FormatSidecar(older, identity_, "NIGHT.dat", {"2026-12-14T21:00:00Z", "a"}));
  WriteText(inData,
            FormatSidecar(SomeEdits(), identity_, "NIGHT.dat", {"2026-12-14T22:00:00Z", "a"}));
  // Here the data-folder sidecar carries the later saved stamp, so it wins over the one beside the
  // recording.
  EXPECT_EQ(Load().edits, SomeEdits());
  EXPECT_EQ(Load().path, inData);
  // A beside sidecar stamped later than the data-folder one wins in turn, so the place gives no
  // priority of its own.
  WriteText(SidecarBeside(night_),
            FormatSidecar(older, identity_, "NIGHT.dat", {"2026-12-14T23:00:00Z", "a"}));
  EXPECT_EQ(Load().edits, older);
}

}  // namespace
}  // namespace nivarel
