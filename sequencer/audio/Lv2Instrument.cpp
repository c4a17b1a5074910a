/*
 * Hosts one LV2 plugin as an instrument that the audio graph can render. Creation checks the
 * plugin's needs, gives its ports buffers, instantiates it and connects the ports; activation must
 * follow before it takes MIDI or makes sound. Senders push short messages into a ring, and each
 * render cycle empties that ring into the plugin's MIDI input, adds the host's transport position
 * if wanted, and runs the plugin. The active flag gates both ends. URIs are mapped to numbers
 * through a locked table shared by instances, and this is done up front so that the host's own
 * render code does not need the lock.
 */
#include "sequencer/audio/Lv2Instrument.h"

#include <lv2/atom/util.h>
#include <lv2/buf-size/buf-size.h>
#include <lv2/core/lv2.h>
#include <lv2/midi/midi.h>
#include <lv2/parameters/parameters.h>
#include <lv2/time/time.h>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace nw::sequencer {

// ---- URIDs ----

UridMap::UridMap() {
    // The C callbacks get back to this object through the handle, so the map must stay at one
    // address while any plugin or forge holds these features.
    map_.handle = this;
    map_.map = [](LV2_URID_Map_Handle h, const char* uri) { return static_cast<UridMap*>(h)->map(uri); };
    unmap_.handle = this;
    unmap_.unmap = [](LV2_URID_Unmap_Handle h, LV2_URID id) { return static_cast<UridMap*>(h)->unmap(id); };
}

LV2_URID UridMap::map(const char* uri) {
    if (uri == nullptr) return 0;
    std::lock_guard lock(mutex_);
    // Ids start at 1 because 0 means "no URID" in LV2: the first URI gets 1, the second 2, and a
    // repeated one keeps its number. The id is also the position in uris_ plus one, which unmap()
    // relies on.
    auto [it, added] = ids_.try_emplace(uri, static_cast<LV2_URID>(uris_.size() + 1));
    if (added) uris_.push_back(std::make_unique<std::string>(uri));
    return it->second;
}

const char* UridMap::unmap(LV2_URID id) {
    std::lock_guard lock(mutex_);
    // Each string has its own allocation, so the returned pointer stays good when uris_ grows
    // after the lock is released. Id 0 and ids not yet given out yield null.
    return id >= 1 && id <= uris_.size() ? uris_[id - 1]->c_str() : nullptr;
}

// ---- the instance ----

namespace {

// The features we give; a plugin requiring any other is refused.
bool isGivenFeature(const std::string& uri) {
    // inPlaceBroken can be accepted because create() gives every audio port a buffer of its own,
    // so input and output do not overlap.
    static const char* const kGiven[] = {LV2_URID__map,         LV2_URID__unmap,    LV2_OPTIONS__options,
                                         LV2_BUF_SIZE__boundedBlockLength, LV2_CORE__isLive,
                                         LV2_CORE__hardRTCapable, LV2_CORE__inPlaceBroken};
    for (const char* g : kGiven) {
        if (uri == g) return true;
    }
    return false;
}

// Holds the lilv nodes used to classify ports and frees them together. Copying is off because two
// copies would free the same nodes. It must be destroyed before the world is.
struct Nodes {
    LilvNode *audio, *control, *cv, *atom, *input, *output, *optional, *midiEvent, *position;
    explicit Nodes(LilvWorld* w)
        : audio(lilv_new_uri(w, LV2_CORE__AudioPort)), control(lilv_new_uri(w, LV2_CORE__ControlPort)),
          cv(lilv_new_uri(w, LV2_CORE__CVPort)), atom(lilv_new_uri(w, LV2_ATOM__AtomPort)),
          input(lilv_new_uri(w, LV2_CORE__InputPort)), output(lilv_new_uri(w, LV2_CORE__OutputPort)),
          optional(lilv_new_uri(w, LV2_CORE__connectionOptional)), midiEvent(lilv_new_uri(w, LV2_MIDI__MidiEvent)),
          position(lilv_new_uri(w, LV2_TIME__Position)) {}
    ~Nodes() {
        for (LilvNode* n : {audio, control, cv, atom, input, output, optional, midiEvent, position}) lilv_node_free(n);
    }
    Nodes(const Nodes&) = delete;
    Nodes& operator=(const Nodes&) = delete;
};

}  // namespace

Lv2Instrument::Lv2Instrument(UridMap& urids, const HostTimeBlocks* blocks) : uridMap_(urids), blocks_(blocks) {
    u_.atomSequence = urids.map(LV2_ATOM__Sequence);
    u_.atomChunk = urids.map(LV2_ATOM__Chunk);
    u_.atomFloat = urids.map(LV2_ATOM__Float);
    u_.atomDouble = urids.map(LV2_ATOM__Double);
    u_.atomInt = urids.map(LV2_ATOM__Int);
    u_.atomLong = urids.map(LV2_ATOM__Long);
    u_.atomObject = urids.map(LV2_ATOM__Object);
    u_.midiEvent = urids.map(LV2_MIDI__MidiEvent);
    u_.timePosition = urids.map(LV2_TIME__Position);
    u_.timeBpm = urids.map(LV2_TIME__beatsPerMinute);
    u_.timeBeat = urids.map(LV2_TIME__beat);
    u_.timeBeatsPerBar = urids.map(LV2_TIME__beatsPerBar);
    u_.timeBeatUnit = urids.map(LV2_TIME__beatUnit);
    u_.timeSpeed = urids.map(LV2_TIME__speed);
    u_.sampleRate = urids.map(LV2_PARAMETERS__sampleRate);
    u_.minBlock = urids.map(LV2_BUF_SIZE__minBlockLength);
    u_.maxBlock = urids.map(LV2_BUF_SIZE__maxBlockLength);
    u_.nominalBlock = urids.map(LV2_BUF_SIZE__nominalBlockLength);
    u_.sequenceSize = urids.map(LV2_BUF_SIZE__sequenceSize);
    lv2_atom_forge_init(&forge_, urids.mapFeature());
}

// Returns null on refusal and puts the reason in why, if given. Nothing is instantiated until the
// features and ports have passed. The result is inactive: call activate() before sending or
// rendering.
std::unique_ptr<Lv2Instrument> Lv2Instrument::create(LilvWorld* world, const LilvPlugin* plugin, double sampleRate,
                                                     std::uint32_t nominalFrames, UridMap& urids,
                                                     const HostTimeBlocks* blocks, std::string* why) {
    auto refuse = [why](std::string reason) -> std::unique_ptr<Lv2Instrument> {
        if (why) *why = std::move(reason);
        return nullptr;
    };
    if (LilvNodes* required = lilv_plugin_get_required_features(plugin)) {
        std::string missing;
        LILV_FOREACH (nodes, i, required) {
            const char* f = lilv_node_as_uri(lilv_nodes_get(required, i));
            if (f && !isGivenFeature(f)) missing = f;
        }
        lilv_nodes_free(required);
        if (!missing.empty()) return refuse("requires feature " + missing);
    }

    // A refusal further down destroys this half-built object, which works because the destructor
    // does nothing while instance_ is null.
    std::unique_ptr<Lv2Instrument> n(new Lv2Instrument(urids, blocks));
    const Nodes k(world);
    const std::uint32_t ports = lilv_plugin_get_num_ports(plugin);
    std::vector<float> mins(ports), maxs(ports), defs(ports);
    lilv_plugin_get_port_ranges_float(plugin, mins.data(), maxs.data(), defs.data());
    // The outer vectors get their full size before any pointer into them is taken. Growing
    // controls_ later would leave the plugin connected to freed memory.
    n->audioBuffers_.resize(ports);
    n->controls_.assign(ports, 0.0f);
    n->atomBuffers_.resize(ports);
    std::vector<bool> connect(ports, true);
    for (std::uint32_t i = 0; i < ports; ++i) {
        const LilvPort* port = lilv_plugin_get_port_by_index(plugin, i);
        const bool input = lilv_port_is_a(plugin, port, k.input);
        if (lilv_port_is_a(plugin, port, k.audio) || lilv_port_is_a(plugin, port, k.cv)) {
            n->audioBuffers_[i].assign(platform::audio::kMaxCycleFrames, 0.0f);
            // CV ports get a buffer like audio ports, but only audio outputs are offered as sound.
            // Port order decides the sides: the first output is left, the second right.
            if (!input && lilv_port_is_a(plugin, port, k.audio)) n->audioOutputs_.push_back(n->audioBuffers_[i].data());
        } else if (lilv_port_is_a(plugin, port, k.control)) {
            // lilv gives NaN for a value the plugin does not state. A port with no default and a
            // minimum of 20 therefore starts at 20, and one with neither starts at 0.
            float v = !std::isnan(defs[i]) ? defs[i] : !std::isnan(mins[i]) ? mins[i] : 0.0f;
            n->controls_[i] = v;
            if (!input) {
                n->controlOutputs_.emplace_back(lilv_node_as_string(lilv_port_get_symbol(plugin, port)), i);
            }
        } else if (lilv_port_is_a(plugin, port, k.atom)) {
            // Allocated as 64-bit words because atoms must be 8-byte aligned.
            n->atomBuffers_[i].data.reset(new std::uint64_t[kSequenceBytes / 8]());
            n->atomBuffers_[i].input = input;
            // The first atom input that takes MIDI becomes the one writeInput() fills, and the
            // position is sent there only. Other atom inputs get an empty sequence each cycle.
            if (input && n->midiPort_ < 0 && lilv_port_supports_event(plugin, port, k.midiEvent)) {
                n->midiPort_ = static_cast<std::int32_t>(i);
                n->readsTime_ = lilv_port_supports_event(plugin, port, k.position);
            }
        } else if (lilv_port_has_property(plugin, port, k.optional)) {
            // A port of unknown kind is tolerated if the plugin marks it optional; it is then
            // connected to null below.
            connect[i] = false;
        } else {
            return refuse("port " + std::to_string(i) + " is of a kind this host does not connect");
        }
    }
    if (n->audioOutputs_.empty()) return refuse("no audio output");

    // The options carry pointers, so they refer to members that live as long as the instance, not
    // to locals. The all-zero entry ends the list.
    n->sampleRateOption_ = static_cast<float>(sampleRate);
    n->nominalBlock_ = static_cast<std::int32_t>(nominalFrames);
    const LV2_Options_Option opts[] = {
        {LV2_OPTIONS_INSTANCE, 0, n->u_.sampleRate, sizeof(float), n->u_.atomFloat, &n->sampleRateOption_},
        {LV2_OPTIONS_INSTANCE, 0, n->u_.minBlock, sizeof(std::int32_t), n->u_.atomInt, &n->minBlock_},
        {LV2_OPTIONS_INSTANCE, 0, n->u_.maxBlock, sizeof(std::int32_t), n->u_.atomInt, &n->maxBlock_},
        {LV2_OPTIONS_INSTANCE, 0, n->u_.nominalBlock, sizeof(std::int32_t), n->u_.atomInt, &n->nominalBlock_},
        {LV2_OPTIONS_INSTANCE, 0, n->u_.sequenceSize, sizeof(std::int32_t), n->u_.atomInt, &n->sequenceSize_},
        {LV2_OPTIONS_INSTANCE, 0, 0, 0, 0, nullptr},
    };
    std::memcpy(n->options_, opts, sizeof opts);
    n->mapFeature_ = {LV2_URID__map, urids.mapFeature()};
    n->unmapFeature_ = {LV2_URID__unmap, urids.unmapFeature()};
    n->optionsFeature_ = {LV2_OPTIONS__options, n->options_};
    n->boundedFeature_ = {LV2_BUF_SIZE__boundedBlockLength, nullptr};
    n->features_[0] = &n->mapFeature_;
    n->features_[1] = &n->unmapFeature_;
    n->features_[2] = &n->optionsFeature_;
    n->features_[3] = &n->boundedFeature_;
    n->features_[4] = nullptr;

    n->instance_ = lilv_plugin_instantiate(plugin, sampleRate, n->features_);
    if (n->instance_ == nullptr) return refuse("the plugin did not instantiate");
    // The port's kind is read back from which buffer exists: audio or CV, then atom, then the
    // control value. Only a skipped optional port keeps the null.
    for (std::uint32_t i = 0; i < ports; ++i) {
        void* buffer = nullptr;
        if (!n->audioBuffers_[i].empty()) {
            buffer = n->audioBuffers_[i].data();
        } else if (n->atomBuffers_[i].data) {
            buffer = n->atomBuffers_[i].data.get();
        } else if (connect[i]) {
            buffer = &n->controls_[i];
        }
        lilv_instance_connect_port(n->instance_, i, buffer);
    }
    return n;
}

Lv2Instrument::~Lv2Instrument() {
    if (instance_ == nullptr) return;
    // LV2 requires an active instance to be deactivated before it is freed.
    deactivate();
    lilv_instance_free(instance_);
}

void Lv2Instrument::activate() {
    if (active_.load(std::memory_order_acquire)) return;
    lilv_instance_activate(instance_);
    // The flag is raised only after the plugin is ready, so a render thread that sees it set may
    // run the instance.
    active_.store(true, std::memory_order_release);
}

void Lv2Instrument::deactivate() {
    if (!active_.load(std::memory_order_acquire)) return;
    // The flag drops first so that later cycles render silence. It does not wait for a cycle
    // already running, so the caller must have taken the unit out of the graph by then.
    active_.store(false, std::memory_order_release);
    lilv_instance_deactivate(instance_);
}

// Queues a message for the next cycle; 0 means queued, not yet heard. A full ring drops the
// message, counts it and returns -1. An inactive unit returns kUnitNotInitialized, on which the
// manager stops sending to the slot.
std::int32_t Lv2Instrument::send(std::uint8_t status, std::uint8_t data1, std::uint8_t data2) {
    if (!active_.load(std::memory_order_acquire)) return kUnitNotInitialized;
    if (!ring_.push(Message{status, data1, data2})) {
        dropped_.fetch_add(1, std::memory_order_relaxed);
        return -1;
    }
    return 0;
}

float Lv2Instrument::controlOutput(const std::string& symbol) const {
    for (const auto& [name, index] : controlOutputs_) {
        if (name == symbol) return controls_[index];
    }
    // NaN marks an unknown symbol, since any ordinary number could be a real port value.
    return NAN;
}

// The graph's callback, with self being the instance. It hands out pointers to the plugin's own
// output buffers without copying, so the samples hold only until the next cycle. A plugin with one
// output gives the same buffer for both sides.
int Lv2Instrument::render(void* self, const platform::audio::AudioTimeStamp&, std::uint32_t frames,
                          const float** left, const float** right) {
    auto* n = static_cast<Lv2Instrument*>(self);
    n->renderCycle(frames);
    *left = n->audioOutputs_[0];
    *right = n->audioOutputs_.size() > 1 ? n->audioOutputs_[1] : n->audioOutputs_[0];
    return 0;
}

void Lv2Instrument::renderCycle(std::uint32_t frames) {
    if (!active_.load(std::memory_order_acquire)) {  // an instance is run only while active
        // Messages left from before deactivation are discarded, so they do not sound when the unit
        // is activated again.
        ring_.clear();
        for (float* out : audioOutputs_) std::fill_n(out, frames, 0.0f);
        return;
    }
    writeInput();
    for (AtomBuffer& b : atomBuffers_) {
        // The MIDI port is skipped because writeInput() has just filled it; resetting it here
        // would erase the cycle's events.
        if (!b.data || static_cast<std::int32_t>(&b - atomBuffers_.data()) == midiPort_) continue;
        auto* atom = reinterpret_cast<LV2_Atom_Sequence*>(b.data.get());
        if (b.input) {  // an empty sequence
            // The size counts what follows the atom header. With no events that is just the 8-byte
            // body, unit and pad.
            atom->atom.size = sizeof(LV2_Atom_Sequence_Body);
            atom->atom.type = u_.atomSequence;
            atom->body.unit = 0;
            atom->body.pad = 0;
        } else {  // room for the unit's output
            // For an output, LV2 has the host state the free space in size before each run. The
            // plugin overwrites it with what it wrote, so it has to be set again every cycle.
            atom->atom.size = kSequenceBytes - sizeof(LV2_Atom);
            atom->atom.type = u_.atomChunk;
        }
    }
    // The port buffers hold kMaxCycleFrames samples, so a longer request is cut to that.
    lilv_instance_run(instance_, frames > platform::audio::kMaxCycleFrames ? platform::audio::kMaxCycleFrames : frames);
}

void Lv2Instrument::writeInput() {
    if (midiPort_ < 0) {
        ring_.clear();  // nothing hears MIDI: keep the ring from filling
        return;
    }
    // Starts the buffer afresh, so the last cycle's events are overwritten rather than sent again.
    lv2_atom_forge_set_buffer(&forge_, reinterpret_cast<std::uint8_t*>(atomBuffers_[midiPort_].data.get()),
                              kSequenceBytes);
    LV2_Atom_Forge_Frame seq;
    lv2_atom_forge_sequence_head(&forge_, &seq, 0);
    // A popped status of 0 means the ring is empty.
    for (Message m = ring_.pop(); m.status != 0; m = ring_.pop()) {
        const std::uint8_t bytes[3] = {m.status, m.data1, m.data2};
        // The mask catches both two-byte kinds: 0xC5 and 0xD2 each give 0xC0, so length 2, while
        // 0x90 gives 0x80 and length 3.
        const std::uint32_t length = (m.status & 0xE0) == 0xC0 ? 2 : 3;  // program change, channel pressure
        // Messages carry no time of their own, so they all land on the cycle's first frame in the
        // order sent. Equal stamps keep the rule that a sequence's times never go backwards.
        lv2_atom_forge_frame_time(&forge_, 0);
        lv2_atom_forge_atom(&forge_, length, u_.midiEvent);
        lv2_atom_forge_write(&forge_, bytes, length);
    }
    if (readsTime_ && blocks_ != nullptr && blocks_->any()) writePosition();
    lv2_atom_forge_pop(&forge_, &seq);
}

// Writes one time:Position object after the cycle's MIDI, also at frame 0. It must be called while
// the sequence in writeInput() is open. A key is written only if its host block is set, so the
// plugin is not told a made-up value.
void Lv2Instrument::writePosition() {
    lv2_atom_forge_frame_time(&forge_, 0);
    LV2_Atom_Forge_Frame obj;
    lv2_atom_forge_object(&forge_, &obj, 0, u_.timePosition);
    if (blocks_->currentHostTempo) {
        lv2_atom_forge_key(&forge_, u_.timeBpm);
        lv2_atom_forge_float(&forge_, static_cast<float>(blocks_->currentHostTempo()));
    }
    if (blocks_->currentHostBeat) {
        lv2_atom_forge_key(&forge_, u_.timeBeat);
        lv2_atom_forge_double(&forge_, blocks_->currentHostBeat());
    }
    if (blocks_->currentHostTimeSignature) {
        float numerator = 0;
        std::uint32_t denominator = 0;
        // The signature is split over two keys: 6/8 is sent as beatsPerBar 6.0 and beatUnit 8.
        blocks_->currentHostTimeSignature(&numerator, &denominator);
        lv2_atom_forge_key(&forge_, u_.timeBeatsPerBar);
        lv2_atom_forge_float(&forge_, numerator);
        lv2_atom_forge_key(&forge_, u_.timeBeatUnit);
        lv2_atom_forge_int(&forge_, static_cast<std::int32_t>(denominator));
    }
    if (blocks_->isHostPlaying) {
        lv2_atom_forge_key(&forge_, u_.timeSpeed);
        // LV2 expresses the transport as a speed, so playing is 1 and stopped is 0.
        lv2_atom_forge_float(&forge_, blocks_->isHostPlaying() ? 1.0f : 0.0f);
    }
    // Forge frames nest, so the object is closed here before writeInput() closes the sequence
    // around it.
    lv2_atom_forge_pop(&forge_, &obj);
}

}  // namespace nw::sequencer
