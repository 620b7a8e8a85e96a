#pragma once

#include "plugin/Settings.h"
#include "support/Signals.h"

#include <string>
#include <vector>

namespace tarnovela::test {

/// What a stage, or a set of stages, is set to for a take, and which of its settings switch it off.
struct Subject {
    const char* name;
    Settings settings;
    Settings off;
    bool keepsSecondsOfPitch = false; ///< Must then be off for longer than the pitch it remembers.
    double evenBlocksDb = -120.0;     ///< How far it may sound from the same take in even blocks.
};

/// One way in which a host can drive the plug-in.
struct HostCell {
    const Subject* subject;
    int announcedBlock;
    double sampleRate;
    int numChannels;
};

std::string nameOf(const HostCell& cell);

/// Every cell when `TARNOVELA_WHOLE_MATRIX` is set; otherwise the few that find each kind of fault quickly.
std::vector<HostCell> hostCellsFor(const Subject& subject);

/// The cells of every subject: each stage alone, every stage off, the defaults and everything on.
std::vector<HostCell> hostCells();

/// The blocks of the take that each take is held up against.
inline constexpr int evenBlock = 256;

/// A take: the block sizes a host plays, and the sample at which the subject is switched off and then on again.
struct Take {
    std::vector<int> blocks;
    int switchOffAt = 0, switchOnAt = 0;

    int length() const;
};

/// Blocks of the announced size, of 1, of odd sizes below it and one longer than announced, in each of three parts:
/// on, off for longer than the subject looks back, and on again. Each part ends on a multiple of `evenBlock`.
Take takeFor(const HostCell& cell);

/// The same take in even blocks, switched at the same samples.
Take evenTakeLike(const Take& take);

/// A voice as long as the take, with the right side quieter and a little later than the left.
Audio voiceFor(const HostCell& cell, int length);

/// The first block to begin once the subject has been off for `samples`. A stage tells the chain at the end of a block
/// that it has faded out, and the chain begins to take it out of the signal from the start of the next.
int settledAfter(const Take& take, int samples);

} // namespace tarnovela::test
