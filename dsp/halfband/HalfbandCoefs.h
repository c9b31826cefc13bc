// All-pass coefficients of the four half-band stages; the same set serves the
// up-sampler and the down-sampler of a stage. Fixed design values, used digit
// for digit.
#pragma once

namespace halfband {

// between the host rate and 2x
inline constexpr double kStage2xCoefs[12] = {0.036681502163648017,
                                             0.13654762463195794,
                                             0.27463175937945444,
                                             0.4231386174365671,
                                             0.5610986978791953,
                                             0.6775400499741618,
                                             0.769741833863227,
                                             0.8398896248496389,
                                             0.892260818003879,
                                             0.9315419599631839,
                                             0.9620945483780842,
                                             0.9878163707328959};

// between 2x and 4x
inline constexpr double kStage4xCoefs[4] = {
    0.04189399199765617, 0.168903482439952, 0.39056077292116603, 0.7438957482684793};

// between 4x and 8x
inline constexpr double kStage8xCoefs[3] = {0.05574868081130205, 0.24305119574153072, 0.646699131192682};

// between 8x and 16x
inline constexpr double kStage16xCoefs[2] = {0.10717745346023573, 0.5309143535450456};

}  // namespace halfband
