// Stand-in until "Song model: models, effect tables, project graph,
// observation and keyed archives" lands: the few AppModel and CommonModel
// fields the MIDI port reads and writes, reached as through ModelManager.
// Fields are atomics because the input thread reads them.
#pragma once

#include <atomic>
#include <cstdint>

namespace nw::midi::standin {

class AppModel {
public:
    bool isReceivingF8() const { return isReceivingF8_.load(); }
    void setIsReceivingF8(bool on) { isReceivingF8_.store(on); }
    std::int64_t velocityRangeMin() const { return velocityRangeMin_.load(); }
    void setVelocityRangeMin(std::int64_t v) { velocityRangeMin_.store(v); }
    std::int64_t velocityRangeMax() const { return velocityRangeMax_.load(); }
    void setVelocityRangeMax(std::int64_t v) { velocityRangeMax_.store(v); }

private:
    std::atomic<bool> isReceivingF8_{false};
    std::atomic<std::int64_t> velocityRangeMin_{0};
    std::atomic<std::int64_t> velocityRangeMax_{127};
};

class CommonModel {
public:
    std::int64_t tempo() const { return tempo_.load(); }
    void setTempo(std::int64_t t) {
        tempo_.store(t);
        tempoWrites_.fetch_add(1);
    }
    int tempoWrites() const { return tempoWrites_.load(); }

private:
    std::atomic<std::int64_t> tempo_{120};
    std::atomic<int> tempoWrites_{0};
};

class ModelManager {
public:
    static ModelManager& sharedManager() {
        static ModelManager manager;
        return manager;
    }
    AppModel& appModel() { return appModel_; }
    CommonModel& commonModel() { return commonModel_; }

private:
    AppModel appModel_;
    CommonModel commonModel_;
};

}  // namespace nw::midi::standin
