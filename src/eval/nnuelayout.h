// The shape of the neural evaluation: its inputs, its layers, their
// quantisation and the net file. The engine, the net reader and the
// trainer's exporter (tools/nnue/) all follow this header; change one and
// the others must change with it, and the architecture number below too.
#pragma once

#include <cstdint>

#include "board/types.h"

namespace nnue {

// ---- Inputs ---------------------------------------------------------------
// Each side sees the board from its own side: for Black the ranks are
// flipped (square ^ 7, as squares are file * 8 + rank), so its pieces
// stand on ranks 1 and 2 at the start. With its king on files e to h the
// files are mirrored too (square ^ 56), so that its king is always on
// files a to d. The features of one side are then
//   - a piece on the board: bucket of that side's king, whose piece (0 its
//     own, 1 the other side's), type (pawn 1 .. king 6) and oriented square;
//   - the hands: whose hand, type (pawn 1 .. queen 5) and "at least k of
//     them" for k = 1 .. handSteps(type); larger counts saturate.
constexpr int pieceTypes = 6;
constexpr int squares = 64;
constexpr int planes = 2 * pieceTypes;
constexpr int featuresPerBucket = planes * squares;  // 768
constexpr int kingBuckets = 8;
constexpr int boardFeatures = kingBuckets * featuresPerBucket;  // 6144

constexpr int handSteps(PieceType t) { return t == pawn ? 8 : 4; }
// Where a type's steps begin within one hand: pawn 0, rook 8, knight 12,
// bishop 16, queen 20 (the engine's type order).
constexpr int handOffset(PieceType t) { return t == pawn ? 0 : 8 + 4 * (t - rook); }
constexpr int handFeaturesPerSide = 24;
static_assert(handOffset(queen) + handSteps(queen) == handFeaturesPerSide);
constexpr int handFeatures = 2 * handFeaturesPerSide;
constexpr int inputFeatures = boardFeatures + handFeatures;  // 6192

// The oriented square of s for perspective p, with its king on ksq.
constexpr Square orientFlip(Color p, Square ksq) {
    const Square flip = p == black ? 7 : 0;
    return fileOf(ksq ^ flip) >= 4 ? flip ^ 56 : flip;
}
constexpr Square orient(Color p, Square ksq, Square s) { return s ^ orientFlip(p, ksq); }

// The bucket of a king on an oriented square (files a to d, indexed
// rank * 4 + file): the home rank and the next split into the corner and
// the centre, further ranks by distance from home.
constexpr int8_t kingBucketTable[32] = {
    0, 0, 1, 1,  // rank 1
    2, 2, 3, 3,  // rank 2
    4, 4, 4, 4,  // rank 3
    5, 5, 5, 5,  // rank 4
    6, 6, 6, 6,  // rank 5
    6, 6, 6, 6,  // rank 6
    7, 7, 7, 7,  // rank 7
    7, 7, 7, 7,  // rank 8
};
constexpr int kingBucket(Color p, Square ksq) {
    const Square o = orient(p, ksq, ksq);
    return kingBucketTable[rankOf(o) * 4 + fileOf(o)];
}

constexpr int boardFeature(Color p, Square ksq, Color pieceColor, PieceType t, Square s) {
    const int plane = (pieceColor == p ? 0 : pieceTypes) + (t - pawn);
    return kingBucket(p, ksq) * featuresPerBucket + plane * squares + orient(p, ksq, s);
}
// The feature "at least k pieces of type t" in pieceColor's hand, k from 1.
constexpr int handFeature(Color p, Color pieceColor, PieceType t, int k) {
    return boardFeatures + (pieceColor == p ? 0 : handFeaturesPerSide) + handOffset(t) + (k - 1);
}

// ---- Layers ---------------------------------------------------------------
// The first layer is one accumulator per side, the side to move's first:
// [us, them], each clipped to 0..activationMax, so the second layer reads
// 2 * accumulatorWidth bytes. Then two hidden layers with clipped ReLU and
// one output.
constexpr int accumulatorWidth = 256;
constexpr int hidden1 = 32;
constexpr int hidden2 = 32;

// Quantisation. The float net's activations are 0..1, read as 0..127.
// First layer: weights and biases int16, float * 127.
// Hidden layers: weights int8, float * 64; biases int32, float * 127 * 64;
// each output is (sum >> weightShift) clipped to 0..127 (an arithmetic
// shift, that is floor division by 64).
// Output: weights int8, float * 64; bias int32, float * 127 * 64; the
// score is sum * outputScale / outputDivisor, rounded toward zero, which
// makes it the float net's output times outputScale, in centipawns.
constexpr int activationMax = 127;
constexpr int weightShift = 6;
constexpr int outputScale = 600;
constexpr int outputDivisor = activationMax << weightShift;  // 8128

// ---- The net file ---------------------------------------------------------
// Little-endian, in this order:
//   uint32 magic "KVNN" (0x4E4E564B), uint32 version, uint32 architecture,
//   int16  feature biases [accumulatorWidth]
//   int16  feature weights [inputFeatures][accumulatorWidth]
//   int32  hidden1 biases [hidden1]
//   int8   hidden1 weights [hidden1][2 * accumulatorWidth]
//   int32  hidden2 biases [hidden2]
//   int8   hidden2 weights [hidden2][hidden1]
//   int32  output bias
//   int8   output weights [hidden2]
//   uint32 checksum: FNV-1a (32 bit) of every byte before it.
constexpr uint32_t fileMagic = 0x4E4E564B;
constexpr uint32_t fileVersion = 1;
// Changes whenever the inputs or the layers change shape.
constexpr uint32_t architecture = uint32_t(inputFeatures) * 1000003u ^ uint32_t(accumulatorWidth) << 20 ^
                                  uint32_t(hidden1) << 10 ^ uint32_t(hidden2) ^ uint32_t(kingBuckets) << 26;
constexpr long long fileBytes = 12 + 2LL * accumulatorWidth + 2LL * inputFeatures * accumulatorWidth + 4LL * hidden1 +
                                1LL * hidden1 * 2 * accumulatorWidth + 4LL * hidden2 + 1LL * hidden2 * hidden1 + 4 +
                                hidden2 + 4;
static_assert(fileBytes < 8 * 1024 * 1024, "the net must fit the repository and the binary");

}  // namespace nnue
