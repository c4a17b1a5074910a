/*
 * Drives the analysis classes with values at and past their limits and checks which kind of
 * standard exception comes back and with what exact text. Rows of one table hold a deferred call,
 * the expected kind and the expected message; a single loop runs them in order, classifies what
 * was thrown and compares both. Builder helpers supply accepted defaults, so a row can leave out
 * the arguments after the one it tests. The semitone rows share one static object, so an accepted
 * setting stays in force for later rows, while the other rows build their own objects.
 */
#include "analysis/beat/BeatTempoHmm.h"
#include "analysis/beat/CBeatDetect.h"
#include "analysis/beat/CombFilterBank.h"
#include "analysis/beat/QzBeatTrackOffline.h"
#include "analysis/spectrum/CHpcp.h"

#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <string>
#include <typeinfo>
#include <vector>

namespace {

// None stands for a call that returned normally, so accepted and refused rows go through the same
// comparison.
enum class Kind { None, InvalidArgument, Domain, OutOfRange, Logic };

const char* kindName(Kind k) {
    switch (k) {
        case Kind::None: return "no error";
        case Kind::InvalidArgument: return "invalid_argument";
        case Kind::Domain: return "domain_error";
        case Kind::OutOfRange: return "out_of_range";
        case Kind::Logic: return "logic_error";
    }
    return "?";
}

// The three specific types are siblings under std::logic_error, so their order does not matter,
// but the general answer has to come last. The parameter is a reference because a copy would be
// sliced to std::exception and each cast would then yield null.
Kind kindOf(const std::exception& e) {
    if (dynamic_cast<const std::invalid_argument*>(&e)) return Kind::InvalidArgument;
    if (dynamic_cast<const std::domain_error*>(&e)) return Kind::Domain;
    if (dynamic_cast<const std::out_of_range*>(&e)) return Kind::OutOfRange;
    return Kind::Logic;  // std::logic_error itself
}

// The call is stored rather than run, so building the table throws nothing and one refusal cannot
// keep later rows from running. The message is compared whole, not as a prefix or substring.
struct Refusal {
    const char* what;
    std::function<void()> call;
    Kind kind;
    const char* message;
};

// Built on first use and kept until the program ends, which keeps the returned reference valid.
// Setters change this one object: after the "rate 192000" row the later frame and ratio rows run
// at that rate.
Hpcp::FFTSemitone& semitone() {
    static Hpcp::CHpcp hpcp(12, 6, "C0", 16384, 0, 10, 0, 44100.0f, 48, 3, 0, true);
    return hpcp.semitone();
}

Bexto::CBeatDetect detector(int framelen = 1024, int hop = 180, int decim = 3, float fs = 44100, float lo = 100,
                            float hi = 200) {
    return Bexto::CBeatDetect(framelen, hop, decim, true, fs, lo, hi);
}

// The default fps is the default rate over a step of 180 samples: 44100 / 180 = 245. The 10 MHz
// row passes 1e7 / 180 to keep that relation, so only the rate itself is out of range.
Bexto::QzBeatTrackOffline tracker(int framelen = 1024, int dim = 10, int decim = 3, float fs = 44100, float fps = 245,
                                  float lo = 100, float hi = 200) {
    return Bexto::QzBeatTrackOffline(framelen, dim, decim, fs, fps, lo, hi);
}

// The parameters are in a different order from the constructor's: the deviation comes first here
// and last there, so model(0) changes it alone. Take care when adding a row, since the int and
// float arguments convert silently.
Bexto::BeatTempoHmm model(float sd = 33.9f, int w = 12, int comb = 148, int d = 3, int lo = 73, int hi = 148) {
    return Bexto::BeatTempoHmm(w, comb, d, lo, hi, 113.0f, sd);
}

TEST(Refusals, KindsAndTexts) {
    // Holds 182 samples so that the longest read requested from it, 181, stays inside the array.
    // The lambdas capture it by reference, which is valid because they run before this test body
    // ends.
    const float block[182] = {};
    // Rows expecting None sit on the accepted side of a limit next to a refused neighbour, such as
    // 192000 beside 192001, so moving the limit by one step fails a row.
    const std::vector<Refusal> cases = {
        {"rate 192000", [] { semitone().setSampleRate(192000); }, Kind::None, ""},
        {"rate 192001", [] { semitone().setSampleRate(192001); }, Kind::InvalidArgument, "Fs should be between 0 and 192kHz"},
        {"rate -1", [] { semitone().setSampleRate(-1); }, Kind::InvalidArgument, "Fs should be between 0 and 192kHz"},
        {"frame 65535", [] { semitone().setFrameSize(65535); }, Kind::None, ""},
        {"frame 65536", [] { semitone().setFrameSize(65536); }, Kind::InvalidArgument, "Framesize should be positive and less than 65535"},
        {"frame 0", [] { semitone().setFrameSize(0); }, Kind::InvalidArgument, "Framesize should be positive and less than 65535"},
        {"ratio 64", [] { semitone().setOversampleRatio(64); }, Kind::None, ""},
        {"ratio 65", [] { semitone().setOversampleRatio(65); }, Kind::InvalidArgument, "Oversample Ratio should be at most 64"},
        {"ratio 0", [] { semitone().setOversampleRatio(0); }, Kind::InvalidArgument, "Oversample Ratio should be positive"},

        {"framelen 0", [] { detector(0); }, Kind::Domain, "hopsize must be positive"},
        {"hop 0", [] { detector(1024, 0); }, Kind::Domain, "hopsize must be positive"},
        {"hop 1", [] { detector(1024, 1); }, Kind::Domain, "hopsize must be at least 2"},
        {"framelen < hop", [] { detector(128, 180); }, Kind::Domain, "framelen must be greater than or equal to hopsize"},
        {"fs 0", [] { detector(1024, 180, 3, 0); }, Kind::Domain, "fs must be positive"},
        {"bpm_min 29", [] { detector(1024, 180, 3, 44100, 29, 200); }, Kind::Domain, "bpm_min must be greater than 30"},
        {"bpm_min 30", [] { detector(1024, 180, 3, 44100, 30, 200); }, Kind::None, ""},
        {"bpm_min = bpm_max", [] { detector(1024, 180, 3, 44100, 150, 150); }, Kind::Domain, "bpm_min must be less than bpm_max"},
        {"decimation 0", [] { detector(1024, 180, 0); }, Kind::Domain, "decimation must be a natural number"},
        {"framelen 65536", [] { detector(65536); }, Kind::Domain, "Framelen must be >0 and <=32768"},

        {"181 samples", [&] { detector().addData(block, 181); }, Kind::InvalidArgument, "lenData must be even"},
        {"-2 samples", [&] { detector().addData(block, -2); }, Kind::InvalidArgument, "lenData must be positive"},
        {"info before infer", [&] { auto d = detector(); d.addData(block, 180); d.beatInfo(0, nullptr, nullptr); },
         Kind::Logic, "getInfoAtFrame wa scalled before calling infer()"},
        {"carry-over before infer", [&] { auto d = detector(); d.addData(block, 180); int p, k; d.getInfoAtFrame(0, &p, &k); },
         Kind::Logic, "getInfoAtFrame wa scalled before calling infer()"},
        {"frame past the end", [&] { auto d = detector(); d.addData(block, 180); d.infer(); int p, k; d.beatInfo(1, &p, &k); },
         Kind::Domain, "frame index must be less than the number of times addData was called"},
        {"frame -1", [&] { auto d = detector(); d.addData(block, 180); d.infer(); int p, k; d.beatInfo(-1, &p, &k); },
         Kind::Domain, "frame index must be positive"},
        {"ten hours", [] {
             auto d = detector();
             // 36000 * 44100 is 1,587,600,000, which still fits a 32-bit int, so the product does
             // not overflow.
             d.addData(nullptr, 36000 * 44100 - 180);  // one hop less is accepted
             // Brings the total to exactly ten hours, so the limit itself is already refused.
             d.addData(nullptr, 180);
         }, Kind::OutOfRange, "Input audio exceeds max. allowed duration"},

        {"tracker bpm", [] { tracker(1024, 10, 3, 44100, 245, 0, 200); }, Kind::Domain, "0<bpmMin<bpmMax is not satisfied"},
        {"tracker bpm order", [] { tracker(1024, 10, 3, 44100, 245, 200, 100); }, Kind::Domain, "0<bpmMin<bpmMax is not satisfied"},
        {"tracker framelen", [] { tracker(32769); }, Kind::Domain, "Framelen must be >0 and <=32768"},
        {"tracker fs", [] { tracker(1024, 10, 3, 192001); }, Kind::Domain, "Fs should be >0 and <=192kHz"},
        {"tracker fs 10 MHz", [] { tracker(1024, 10, 3, 1e7, 1e7 / 180); }, Kind::Domain, "Fs should be >0 and <=192kHz"},
        {"tracker fps 0", [] { tracker(1024, 10, 3, 44100, 0); }, Kind::Domain, "half_time must be positive."},
        {"tracker bands", [] { tracker(1024, 1024); }, Kind::Domain, "_mfccDim should be >0 and <framelen"},
        {"tracker decimation", [] { tracker(1024, 10, 0); }, Kind::Domain, "decim_factor should be greater than 0"},

        {"model deviation", [] { model(0); }, Kind::Domain, "fpbStdDev should be positive."},
        {"model lut", [] { model(33.9f, 0); }, Kind::Domain, "normalPdfLutSize should be positive."},
        {"model comb", [] { model(33.9f, 12, 8192); }, Kind::Domain, "Comb Filter Dimension should be positive"},
        {"model decimation", [] { model(33.9f, 12, 148, 0); }, Kind::Domain, "hmmDecimation should be positive"},
        {"model order", [] { model(33.9f, 12, 148, 3, 148, 148); }, Kind::Domain, "FPB_MIN < FPB_MAX failed"},
        {"model min", [] { model(33.9f, 12, 148, 3, 0, 148); }, Kind::Domain, "FPB_MIN > 0 failed"},
        {"model window", [] { model(33.9f, 256); }, Kind::Domain, "WINLEN too high (must be <256"},
        {"model period below decimation", [] { model(33.9f, 12, 148, 3, 2, 148); }, Kind::Domain, "FPB_MIN >= hmmDecimation failed"},

        {"comb periods", [] { Bexto::CombFilterBank(0, 10); }, Kind::Domain, "nPeriod must be positive."},
        {"comb half time", [] { Bexto::CombFilterBank(10, 0); }, Kind::Domain, "half_time must be positive."},
        {"beat pattern", [] { Bexto::BeatPattern(0); }, Kind::Domain, "nBeat should be greater than 0"},
    };
    for (const Refusal& c : cases) {
        SCOPED_TRACE(c.what);
        // Left as it is when the call returns normally, which is how an accepted row is
        // recognised.
        Kind got = Kind::None;
        std::string message;
        try {
            c.call();
        } catch (const std::exception& e) {
            got = kindOf(e);
            message = e.what();
        }
        // Names are compared instead of enumerators so that a failure prints "domain_error" rather
        // than a number. EXPECT, unlike ASSERT, lets the remaining rows run.
        EXPECT_STREQ(kindName(got), kindName(c.kind));
        if (c.kind != Kind::None) {
            EXPECT_EQ(message, c.message);
        }
    }
}

}  // namespace
