"""The float net that the trainer fits, shaped as src/eval/nnuelayout.h says.

The feature transformer is trained factorised: besides its real weights it
holds one virtual row per (plane, square) that every king bucket shares,
so a piece on a square learns from all king positions at once. The virtual
rows are added into every bucket's rows wherever the net is read
(feature_weights), so the exported net has exactly the layout's inputs."""

import warnings

import numpy as np
import torch
import torch.nn.functional as F

from features import PADDING
from layout import (ACCUMULATOR_WIDTH, ACTIVATION_MAX, BOARD_FEATURES, FEATURE_WEIGHT_LIMIT, FEATURES_PER_BUCKET,
                    HIDDEN1, HIDDEN2, HIDDEN_WEIGHT_LIMIT, INPUT_FEATURES, KING_BUCKETS, OUTPUT_SCALE, WEIGHT_SCALE)


# torch 1.13 calls its sparse CSR tensors beta at each first use.
warnings.filterwarnings("ignore", message="Sparse CSR tensor support is in beta state")


class Net(torch.nn.Module):
    def __init__(self):
        super().__init__()
        # Some 40 features are active per side: this spread starts the accumulators near 0..1.
        self.ft_weight = torch.nn.Parameter(torch.randn(INPUT_FEATURES, ACCUMULATOR_WIDTH) * 0.05)
        self.ft_factor = torch.nn.Parameter(torch.zeros(FEATURES_PER_BUCKET, ACCUMULATOR_WIDTH))
        self.ft_bias = torch.nn.Parameter(torch.full((ACCUMULATOR_WIDTH,), 0.25))
        self.hidden1 = torch.nn.Linear(2 * ACCUMULATOR_WIDTH, HIDDEN1)
        self.hidden2 = torch.nn.Linear(HIDDEN1, HIDDEN2)
        self.output = torch.nn.Linear(HIDDEN2, 1)
        # When set, the forward pass rounds weights and activations as the engine's integers do
        # (the gradient passing the rounding unchanged), so the net learns to live with them.
        self.quantised = False

    def feature_weights(self):
        """(INPUT_FEATURES + 1, width): the real rows with the virtual ones added, and a zero padding row."""
        board = self.ft_weight[:BOARD_FEATURES].view(KING_BUCKETS, FEATURES_PER_BUCKET, -1) + self.ft_factor
        padding = self.ft_weight.new_zeros(1, ACCUMULATOR_WIDTH)
        rows = torch.cat([board.reshape(BOARD_FEATURES, -1), self.ft_weight[BOARD_FEATURES:], padding])
        return on_grid(rows, ACTIVATION_MAX, torch.round) if self.quantised else rows

    def forward(self, batch):
        """The output for each of B positions (its value times OUTPUT_SCALE is centipawns), from the
        2B bags of a Bags: the side to move's features for each position, then the other side's."""
        bias = on_grid(self.ft_bias, ACTIVATION_MAX, torch.round) if self.quantised else self.ft_bias
        accumulators = torch.clamp(FeatureSum.apply(self.feature_weights(), batch) + bias, 0.0, 1.0)
        x = torch.cat(accumulators.split(len(batch.offsets) // 2), dim=1)
        for layer in (self.hidden1, self.hidden2):
            x = linear(x, layer, self.quantised)
            # The engine's shift floors each sum onto the activations' grid.
            x = torch.clamp(on_grid(x, ACTIVATION_MAX, torch.floor) if self.quantised else x, 0.0, 1.0)
        return linear(x, self.output, self.quantised).squeeze(1)

    @torch.no_grad()
    def clamp_to_quantisation(self):
        """Keep every weight inside what its integer type holds after scaling."""
        for layer in (self.hidden1, self.hidden2, self.output):
            layer.weight.clamp_(-HIDDEN_WEIGHT_LIMIT, HIDDEN_WEIGHT_LIMIT)
        # A board row is the sum of a real and a virtual row: each gets half the int16 range.
        self.ft_weight.clamp_(-FEATURE_WEIGHT_LIMIT / 2, FEATURE_WEIGHT_LIMIT / 2)
        self.ft_factor.clamp_(-FEATURE_WEIGHT_LIMIT / 2, FEATURE_WEIGHT_LIMIT / 2)
        self.ft_bias.clamp_(-FEATURE_WEIGHT_LIMIT, FEATURE_WEIGHT_LIMIT)


def on_grid(x, steps, rounding):
    """x rounded to a multiple of 1 / steps in the forward pass, unchanged for the gradient."""
    return x + (rounding(x * steps) / steps - x).detach()


def linear(x, layer, quantised=False):
    """layer(x) as a width-1 convolution: Debian's torch does matrix products with the generic
    BLAS but convolutions with oneDNN, several times faster on these shapes."""
    weight, bias = layer.weight, layer.bias
    if quantised:
        weight = on_grid(weight, WEIGHT_SCALE, torch.round)
        bias = on_grid(bias, ACTIVATION_MAX * WEIGHT_SCALE, torch.round)
    return F.conv1d(x.unsqueeze(2), weight.unsqueeze(2), bias).squeeze(2)


class Bags:
    """The active features of a batch as bags for the feature transformer, built from (B, 2,
    MAX_ACTIVE) padded rows with the padding left out; the features-by-bags incidence matrix is
    made here too, so that the backward pass is one sparse product and sorts nothing."""

    def __init__(self, us_them):
        rows = np.ascontiguousarray(us_them.transpose(1, 0, 2)).reshape(-1, us_them.shape[2])
        used = rows != PADDING
        counts = used.sum(axis=1)
        active = rows[used].astype(np.int64)
        bag = np.repeat(np.arange(len(rows)), counts)
        order = np.argsort(active.astype(np.uint16), kind="stable")  # a radix sort on 16-bit keys
        by_feature = np.zeros(PADDING + 2, dtype=np.int64)
        by_feature[1:] = np.cumsum(np.bincount(active, minlength=PADDING + 1))
        self.active = torch.from_numpy(active)
        self.offsets = torch.from_numpy(np.cumsum(counts) - counts)
        self.transposed = torch.sparse_csr_tensor(torch.from_numpy(by_feature), torch.from_numpy(bag[order]),
                                                  torch.ones(len(active)), size=(PADDING + 1, len(rows)))


class FeatureSum(torch.autograd.Function):
    """Each bag's sum of weight rows; the gradient of the rows is the incidence matrix times the bags' gradients."""

    @staticmethod
    def forward(ctx, weights, batch):
        ctx.batch = batch
        return F.embedding_bag(batch.active, weights, batch.offsets, mode="sum")

    @staticmethod
    def backward(ctx, grad):
        return torch.sparse.mm(ctx.batch.transposed, grad), None


def centipawns(output):
    return output * OUTPUT_SCALE


def loss_function(output, score, result, scale, blend, power):
    """|sigmoid(eval / K) - target| ** power, the target blending the search's score and the game's result."""
    predicted = torch.sigmoid(centipawns(output) / scale)
    target = blend * torch.sigmoid(score / scale) + (1.0 - blend) * (result + 1.0) / 2.0
    return (predicted - target).abs().pow(power).mean()
