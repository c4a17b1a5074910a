// Song name and performer of a Standard MIDI File: read from the KF
// song-information texts ("KFhd", "KFln" in a "KFIH" chunk or at the start of
// a format-0 track) or else the first track name at tick 0, and written into
// the "KFln" text of a format-0 file as a rewritten copy. One reading or one
// writing per object; the thread that made it.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace nw::instrument {

class FileDataCtr;

// What one kind of source said.
struct SmfFileDataObj {
    enum Kind : std::uint64_t { kTrackName = 1, kKfhd = 2, kKflnLatin1 = 3, kKflnShiftJis = 4 };
    explicit SmfFileDataObj(std::uint64_t kind) : dataKind(kind) {}
    std::uint64_t dataKind;
    std::string songName;   // UTF-8
    std::string performer;  // UTF-8
    bool isTrackChunkInfoHeader = false;
};

class SmfFileDataCtr {
public:
    static constexpr std::uint16_t kUnknownFormat = 255;

    // Kind 4 (Shift_JIS) when the first preferred language is "ja", else 3 (Latin-1).
    static std::uint64_t getDataKindFromLocalize();
    static const char* getEncodeFromLocalize();

    // `readKind` 3 or 4. True when the file could be read.
    bool getSongInfo(const std::filesystem::path& path, std::uint64_t readKind);
    // Writes songName/performer (set beforehand) into a rewritten copy at
    // `writeFlPath`, which must exist; it is truncated to what was written.
    bool chgSongInfo(const std::filesystem::path& path, const std::filesystem::path& writeFlPath,
                     std::uint64_t writeKind = SmfFileDataObj::kKflnLatin1);

    std::uint16_t smfFormatType() const { return smfFormatType_; }
    const std::string& songName() const { return songName_; }
    const std::string& performer() const { return performer_; }
    void setSongName(std::string s) { songName_ = std::move(s); }
    void setPerformer(std::string p) { performer_ = std::move(p); }

    SmfFileDataObj* searchTgSmfFileDataObj(std::uint64_t kind);
    SmfFileDataObj& getTgSmfFileDataObj(std::uint64_t kind);
    bool isTgDataExistence(std::uint64_t kind);
    bool isTgDataExistence(std::uint64_t kind, int valueKind);

    // Removes "[…]" readings, then one "(…)".
    static std::string removeFurigana(std::string text);
    // MIDI variable-length number, most significant group first; answers its byte count.
    static std::size_t cnvVariableLength(std::uint32_t value, std::uint8_t* dst);

private:
    int anaTkChunkSongInfo(FileDataCtr& f, std::uint64_t end);
    int anaKfihChunkSongInfo(FileDataCtr& f, std::uint64_t end);
    void anaKfText(const std::string& bytes, bool forTrackChunk);
    void anaKfhdData(const std::string& bytes, bool forTrackChunk);
    void anaKflnData(const std::string& bytes, bool forTrackChunk);
    void chooseResults(std::uint64_t readKind);

    std::uint16_t smfFormatType_ = kUnknownFormat;
    std::string songName_;
    std::string performer_;
    std::vector<SmfFileDataObj> dataInfo_;
};

}  // namespace nw::instrument
