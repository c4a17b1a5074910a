// The framework's in-memory model of a Standard MIDI File: a header, tracks
// of events in play order, the reader (with running status, every result code)
// and the writer (always with running status). One thread at a time.
#pragma once

#include <cstdint>
#include <list>
#include <memory>
#include <vector>

#include "Arrangio/styleconv/ChunkBase.h"

namespace Arrangio::styleconv {

// One event with its time held as an absolute tick, so it can be moved or merged without adjusting
// its neighbours. The status decides which fields count: channel messages use the channel and post
// bytes, meta events the meta type and data, system exclusive events the data alone.
class CEvnt {
public:
    CEvnt() = default;
    virtual ~CEvnt() = default;
    CEvnt(const CEvnt&) = default;
    CEvnt& operator=(const CEvnt&) = default;

    void setStatus(std::uint8_t v) { status_ = v; }
    std::uint8_t getStatus() const { return status_; }
    void setCh(std::uint8_t v) { ch_ = v; }
    std::uint8_t getCh() const { return ch_; }
    void setMetaType(std::uint8_t v) { metaType_ = v; }
    std::uint8_t getMetaType() const { return metaType_; }
    void setTime(std::uint64_t v) { time_ = v; }
    std::uint64_t getTime() const { return time_; }
    void setGateTime(std::uint64_t v) { gate_ = v; }
    std::uint64_t getGateTime() const { return gate_; }
    void setPost(const std::uint8_t post[4]) { for (int i = 0; i < 4; ++i) post_[i] = post[i]; }
    void setPost(std::uint8_t d1, std::uint8_t d2 = 0, std::uint8_t d3 = 0, std::uint8_t d4 = 0) {
        post_[0] = d1; post_[1] = d2; post_[2] = d3; post_[3] = d4;
    }
    void getPost(std::uint8_t post[4]) const { for (int i = 0; i < 4; ++i) post[i] = post_[i]; }
    // i must be 0 to 3; it is not checked. For channel messages, 0 and 1 are the two data bytes.
    std::uint8_t post(int i) const { return post_[i]; }
    std::uint64_t getSize() const { return data_.size(); }
    Result setData(const std::uint8_t* bytes, std::uint64_t n);
    Result getData(std::uint8_t* out, std::uint64_t& n) const;
    const Bytes& data() const { return data_; }
    // Swapping with an empty buffer gives the memory back, which clear() need not do.
    void clearData() { Bytes().swap(data_); }

private:
    // For channel messages status_ has a zero low nibble and ch_ holds the channel; setEvent
    // refuses a status that still contains one.
    std::uint8_t status_ = 0, ch_ = 0, metaType_ = 0;
    // time_ counts ticks from the start of the track. The file reader and writer do not touch
    // gate_.
    std::uint64_t time_ = 0, gate_ = 0;
    std::uint8_t post_[4] = {0, 0, 0, 0};
    Bytes data_;
};

using EventList = std::list<std::unique_ptr<CEvnt>>;

// Owns its events through a list, so inserting or erasing one leaves pointers to the others valid.
// Time order is the rule that insertEvnt, deleteEvnt and the writer depend on; pushBackEvent does
// not enforce it, so sort after using it out of order.
class CTrk {
public:
    CTrk() = default;
    virtual ~CTrk() = default;
    CTrk(const CTrk& other) { *this = other; }
    CTrk& operator=(const CTrk& other);
    CTrk& operator<<(const CTrk& other);

    void initialize() { events_.clear(); }
    Result pushBackEvent(CEvnt* e);
    Result insertEvnt(CEvnt* e);
    Result insertBeforeEvnt(CEvnt* e);
    Result deleteEvnt(CEvnt* e);
    Result sortEvent();
    Result sortEventWithNoteOnOff();
    // Gives direct access to the owning list; a caller that adds events or changes times here must
    // restore the order before storing.
    EventList& getEvntList() { return events_; }
    const EventList& getEvntList() const { return events_; }
    Result getLastTime(std::uint64_t& t) const;

private:
    EventList events_;
};

class CHead {
public:
    virtual ~CHead() = default;
    // The number of ticks per quarter note is division, when its top bit is clear; trackCount is a
    // plain value, not kept in step with the track list.
    std::uint16_t format = 0, trackCount = 0, division = 480;
};

using TrackList = std::vector<std::unique_ptr<CTrk>>;

// Holds one header and the tracks it owns, and is both reader and writer. The step methods take
// the data, its length and a position that they share, so they must be called in file order; a
// chunk reader expects the position just past the chunk's type code.
class CSmf : public CChunkBase {
public:
    CSmf() = default;
    ~CSmf() override = default;
    CSmf(const CSmf&) = delete;
    CSmf& operator=(const CSmf&) = delete;

    Result initialize();
    Result load(const Bytes& bytes);
    Result load(const std::uint8_t* bytes, std::size_t len);
    Result store(Bytes& bytes) const;

    CHead& getHead() { return head_; }
    const CHead& getHead() const { return head_; }
    // Copies the values field by field; the tracks are unaffected.
    void setHead(const CHead& h) { head_.format = h.format; head_.trackCount = h.trackCount; head_.division = h.division; }
    TrackList& getTrkList() { return tracks_; }
    const TrackList& getTrkList() const { return tracks_; }
    // Returns null past the end. The track remains owned by this object, so the pointer lasts
    // until the list is cleared or loaded again.
    CTrk* getTrk(std::size_t i) const { return i < tracks_.size() ? tracks_[i].get() : nullptr; }
    static void clearTrk(TrackList& list) { list.clear(); }
    // FF 03 is the sequence or track name event; a null event gives false.
    static bool isSequenceNameEvent(const CEvnt* e) { return e && e->getStatus() == 0xFF && e->getMetaType() == 0x03; }

    // Reader steps (positions advance on success).
    Result getHeaderChunk(const std::uint8_t* b, std::size_t len, std::size_t& pos);
    Result getInitialSetup(const std::uint8_t* b, std::size_t len, std::size_t& pos);
    Result getEvent(const std::uint8_t* b, std::size_t len, std::size_t& pos, std::uint64_t chunkLength, CTrk* trk);
    Result getUnsupportedChunk(const std::uint8_t* b, std::size_t len, std::size_t& pos) const;
    Result getStatus(const std::uint8_t* b, std::size_t len, std::size_t& pos, std::uint8_t& v) const;
    Result getMetaType(const std::uint8_t* b, std::size_t len, std::size_t& pos, std::uint8_t& v) const {
        return getStatus(b, len, pos, v);
    }

    // Writer steps.
    Result setMThdChunk(Bytes& out) const;
    Result setMTrkChunk(Bytes& out, const TrackList& tracks) const;
    Result setTrackChunk(Bytes& out, const CTrk& trk) const;
    Result setEvent(Bytes& out, const CTrk& trk) const;
    // runningStatus goes in as the last channel status byte written, 0 for none, and comes back
    // updated. Start with 0 for each track.
    Result setEvent(Bytes& out, std::uint8_t& runningStatus, std::uint64_t delta, const CEvnt& e) const;
    Result setEndOfTrackEvent(Bytes& out) const;
    // The set-up data writer: raw events before `limit`, then the delta to the
    // first event at or after it.
    Result setMTrkChunkForImportSEQ(Bytes& out, const TrackList& tracks, std::uint64_t limit) const;
    Result setTrackChunkForImportSEQ(Bytes& out, const CTrk& trk, std::uint64_t limit) const;

protected:
    // Called by initialize() after the base state is reset; a failure comes out of initialize() as
    // step 5.
    virtual Result doInitialize() { return kOk; }

    CHead head_;
    TrackList tracks_;

private:
    Result getSysExEvent(const std::uint8_t* b, std::size_t len, std::size_t& pos, std::uint8_t status,
                         std::uint64_t time, CTrk* trk);
    Result getMetaEvent(const std::uint8_t* b, std::size_t len, std::size_t& pos, std::uint64_t end,
                        std::uint64_t time, bool& metaAtEnd, bool& eotStored, CTrk* trk);
    Result getChannelEvent(const std::uint8_t* b, std::size_t len, std::size_t& pos, std::uint8_t status,
                           int dataBytes, std::uint64_t time, CTrk* trk);
};

}  // namespace Arrangio::styleconv
