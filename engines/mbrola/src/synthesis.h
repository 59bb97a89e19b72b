// Diphone concatenation with pitch-synchronous overlap-add.
//
// Each phoneme is spoken from two diphones: the second half of (previous, this) up to
// its middle and the first half of (this, next) after it. The database holds every
// diphone at one constant pitch with a mark on every period; the output places its
// own marks at the wanted pitch and copies, at each, the two-period grain of the
// database mark that the time warp of the phoneme maps there. So durations come from
// repeating or dropping periods and pitch from their spacing, and the spectrum stays
// the recording's. Pitch is interpolated linearly between targets within a stretch of
// speech and held outside them; a silence "_" ends a stretch.
//
// Where two diphones meet, in the middle of a phoneme, the grains of both are
// cross-faded over a few periods, so a small difference of level or timbre between
// the two recordings is heard as neither a click nor a step.
//
// Streaming: a phoneme's samples are made once its right neighbour and the pitch it
// needs are known (the next target, a silence or the end of the utterance), so a
// caller that writes line by line can read speech while it still writes. The samples
// do not depend on how the lines were split between calls.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "voice_database.h"
#include "pho_line.h"

namespace kmbrola {

class Synthesizer {
public:
    Synthesizer(const Database& db, int outputRate);

    // The phoneme by its database index; -1 speaks its duration as silence. A diphone
    // missing from the database is silent too (callers check first when that is an error).
    void push(int phoneme, double durationMs, const std::vector<PitchTarget>& targets);
    // The phoneme before the next one pushed ("_" at the start of an utterance).
    int lastPhoneme() const;
    // Ends the utterance: all of it becomes readable.
    void flush();
    // Drops everything pending, written or made.
    void reset();
    std::size_t read(std::int16_t* out, std::size_t count);
    std::size_t available() const { return out_.size() - outRead_; }

    // Takes effect at the start of the next utterance.
    void setOutputRate(int hz) { pendingRate_ = hz; }
    int outputRate() const { return pendingRate_; }
    void setVolume(double ratio) { volume_ = ratio; }

private:
    struct Segment {
        int phoneme;
        bool breaksStretch;    // a silence "_"
        bool hasTargets;
        double start, end;     // output samples from the utterance's start
        double split;          // where the left diphone hands over to the right one
        int left = -1, right = -1;  // diphone indices, -1 for silence
        bool rightKnown = false;
        int stretch;
    };
    struct Target {
        double time;
        double hertz;
        int stretch;
    };

    void startUtterance();
    int diphoneOf(int left, int right) const;
    void settleRight(Segment& s, int right);
    bool ready(std::size_t k) const;
    void generate();
    void forgetSpoken();
    double pitchAt(double t, const Segment& s) const;
    void placeGrain(double t, const Segment& s);
    void addGrain(int diphone, double dbPosition, double gain, double t, double outPeriod);
    const float* windowOf(int half);
    void finalize(long upTo);

    const Database& db_;
    int silence_;
    int pendingRate_;
    int rate_ = 0;
    double ratio_ = 1;      // output samples per database sample
    double maxHalf_ = 0;    // widest grain half, in output samples
    double volume_ = 1;

    std::vector<Segment> segments_;
    std::vector<Target> targets_;
    std::size_t generated_ = 0;   // segments whose marks are placed
    long anchor_ = -1;            // last segment with a target or a silence
    int stretch_ = 0;
    bool flushed_ = false;
    double nextMark_ = 0;

    std::vector<std::vector<float>> windows_;  // grain windows by half width, made when first used
    std::vector<float> acc_;  // overlap-add sums, from sample accStart_
    long accStart_ = 0;

    std::vector<std::int16_t> out_;
    std::size_t outRead_ = 0;
};

}  // namespace kmbrola
