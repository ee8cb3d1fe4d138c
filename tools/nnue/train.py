#!/usr/bin/python3
"""Train Korvalein's neural evaluation from the data mode's *.kvd records and
export the quantised net with a reference file of positions and scores.

    /usr/bin/python3 tools/nnue/train.py --data /work/data --out nets/default.nnue --epochs 20

See tools/nnue/README.md for the options, the files and typical times."""

import argparse
import concurrent.futures
import math
import os
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import numpy as np  # noqa: E402
import torch  # noqa: E402

import export  # noqa: E402
import features  # noqa: E402
import model  # noqa: E402
import records  # noqa: E402

# Consecutive records come from one game; the validation split takes whole
# blocks so that it does not share games with the training positions.
SPLIT_BLOCK = 1024
DEFAULT_ENGINE = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), "../../build/korvalein"))


def options(argv):
    p = argparse.ArgumentParser(description="Train the neural evaluation and export the net.")
    p.add_argument("--data", nargs="+", help="*.kvd files or directories of them")
    p.add_argument("--out", default="nets/default.nnue", help="the net file; the reference file is written beside it (.ref)")
    p.add_argument("--epochs", type=int, default=20, help="passes over the training positions (0: export only)")
    p.add_argument("--batch", type=int, default=16384)
    p.add_argument("--lr", type=float, default=1e-3, help="Adam's learning rate at the start")
    p.add_argument("--lr-final", type=float, default=0.05, help="the last epoch's rate, as a fraction of --lr (cosine)")
    p.add_argument("--scale", type=float, default=550.0, help="K: centipawns per unit of the sigmoid's argument")
    p.add_argument("--blend", type=float, default=0.75, help="lambda: the search score's share of the target")
    p.add_argument("--quantised-epochs", type=int, default=2,
                   help="the last epochs train through the engine's rounding of weights and activations")
    p.add_argument("--power", type=float, default=2.0, help="the loss's exponent (2 is the squared error)")
    p.add_argument("--max-score", type=int, default=3000, help="leave out positions scored beyond this (mates)")
    p.add_argument("--min-ply", type=int, default=0, help="leave out positions from the first plies of games")
    p.add_argument("--limit", type=int, help="read at most this many positions")
    p.add_argument("--val-fraction", type=float, default=0.02)
    p.add_argument("--val-max", type=int, default=500000, help="validation positions at most")
    p.add_argument("--threads", type=int, default=max(1, (os.cpu_count() or 3) - 2),
                   help="torch's threads (one more thread prepares the batches)")
    p.add_argument("--seed", type=int, default=1)
    p.add_argument("--checkpoint", help="where to save the training state each epoch (default: --out with .pt)")
    p.add_argument("--resume", help="a checkpoint to continue: net, optimiser and epoch")
    p.add_argument("--init-from", help="a checkpoint whose net to start from, with a fresh optimiser and schedule")
    p.add_argument("--reference-positions", type=int, default=200)
    p.add_argument("--engine", default=DEFAULT_ENGINE if os.path.isfile(DEFAULT_ENGINE) else None,
                   help="a built korvalein that must read every FEN of the reference file (default: build/korvalein)")
    p.add_argument("--fit-scale", action="store_true", help="print the K that best predicts the results from the scores, and stop")
    p.add_argument("--self-test", action="store_true", help="run the trainer's own checks and stop")
    args = p.parse_args(argv)
    if not args.self_test and not args.data:
        p.error("--data is needed")
    if not 0 <= args.blend <= 1 or args.scale <= 0 or args.batch <= 0 or args.epochs < 0:
        p.error("--blend is 0..1; --scale, --batch positive; --epochs not negative")
    for path in (args.resume, args.init_from):
        if path and not os.path.isfile(path):
            p.error(f"{path}: no such checkpoint")
    args.checkpoint = args.checkpoint or os.path.splitext(args.out)[0] + ".pt"
    return args


def split(count, fraction, seed):
    """Indices of the training and the validation positions, by whole blocks."""
    blocks = (count + SPLIT_BLOCK - 1) // SPLIT_BLOCK
    rng = np.random.default_rng(seed)
    val_blocks = rng.random(blocks) < fraction
    if blocks > 1 and not val_blocks.any():
        val_blocks[rng.integers(blocks)] = True
    in_val = np.repeat(val_blocks, SPLIT_BLOCK)[:count]
    return np.nonzero(~in_val)[0], np.nonzero(in_val)[0]


def batch_of(data):
    """(Bags, score, result) tensors for a batch of records."""
    decoded = records.decode(data)
    return (model.Bags(features.us_them(decoded)), torch.from_numpy(decoded["score"].astype(np.float32)),
            torch.from_numpy(decoded["result"].astype(np.float32)))


def batches(data, order, size):
    """The batches of data[order], each prepared in a second thread while the previous one trains."""
    with concurrent.futures.ThreadPoolExecutor(max_workers=1) as pool:
        starts = range(0, len(order), size)
        pending = pool.submit(batch_of, data[order[:size]]) if len(order) else None
        for start in starts:
            batch = pending.result()
            following = start + size
            pending = pool.submit(batch_of, data[order[following:following + size]]) if following < len(order) else None
            yield batch


def validation_loss(net, data, val_index, args):
    total, count = 0.0, 0
    with torch.no_grad():
        for bags, score, result in batches(data, val_index, args.batch):
            out = net(bags)
            total += model.loss_function(out, score, result, args.scale, args.blend, args.power).item() * len(score)
            count += len(score)
    return total / count


def learning_rate(args, progress):
    """Cosine from --lr down to --lr * --lr-final; progress runs 0..1 over the whole training."""
    return args.lr * (args.lr_final + (1 - args.lr_final) * 0.5 * (1 + math.cos(math.pi * min(progress, 1.0))))


def load_state(net, optimizer, args):
    """The first epoch to train, after loading a checkpoint if asked."""
    path = args.resume or args.init_from
    if not path:
        return 0
    try:
        state = torch.load(path)
        net.load_state_dict(state["net"])
        if args.resume:
            optimizer.load_state_dict(state["optimizer"])
    except (RuntimeError, KeyError, ValueError, TypeError) as e:
        raise records.DataError(f"{path}: not a checkpoint of this net ({str(e).splitlines()[0]})")
    if args.resume:
        print(f"resumed {path} after epoch {state['epoch']}")
        return state["epoch"]
    print(f"starting from the net of {path}")
    return 0


def train(net, data, train_index, val_index, args):
    """Fit net to data[train_index], reporting the loss on data[val_index] after each epoch."""
    optimizer = torch.optim.Adam(net.parameters(), lr=args.lr)
    first = load_state(net, optimizer, args)
    steps_per_epoch = (len(train_index) + args.batch - 1) // args.batch
    rng = np.random.default_rng(args.seed + first)
    for epoch in range(first, args.epochs):
        net.quantised = epoch >= args.epochs - args.quantised_epochs
        started = last_report = time.time()
        done, total_loss = 0, 0.0
        order = train_index[rng.permutation(len(train_index))]
        for step, (bags, score, result) in enumerate(batches(data, order, args.batch)):
            for group in optimizer.param_groups:
                group["lr"] = learning_rate(args, (epoch + step / steps_per_epoch) / args.epochs)
            loss = model.loss_function(net(bags), score, result, args.scale, args.blend, args.power)
            optimizer.zero_grad()
            loss.backward()
            optimizer.step()
            net.clamp_to_quantisation()
            done += len(score)
            total_loss += loss.item() * len(score)
            if time.time() - last_report > 30:
                last_report = time.time()
                print(f"  epoch {epoch + 1} {100 * done / len(train_index):.0f}%  loss {total_loss / done:.6f}  "
                      f"{done / (last_report - started):.0f} positions/s", flush=True)
        seconds = time.time() - started
        val = validation_loss(net, data, val_index, args)
        mode = "quantised  " if net.quantised else ""
        print(f"epoch {epoch + 1}/{args.epochs}  train {total_loss / done:.6f}  validation {val:.6f}  {mode}"
              f"lr {optimizer.param_groups[0]['lr']:.2e}  {done / seconds:.0f} positions/s  {seconds:.0f} s", flush=True)
        # Written aside and renamed, so that an interrupted save leaves the previous epoch's intact.
        torch.save({"net": net.state_dict(), "optimizer": optimizer.state_dict(), "epoch": epoch + 1,
                    "validation": val, "options": vars(args)}, args.checkpoint + ".part")
        os.replace(args.checkpoint + ".part", args.checkpoint)


def fit_scale(args):
    """The K whose sigmoid(score / K) is nearest the games' results, in squared error."""
    data = records.load_records(args.data, max_score=args.max_score, min_ply=args.min_ply, limit=args.limit)
    score, result = data["score"].astype(np.float64), (data["result"].astype(np.float64) + 1) / 2
    errors = {k: float(np.mean((1 / (1 + np.exp(-score / k)) - result) ** 2)) for k in range(100, 2001, 25)}
    best = min(errors, key=errors.get)
    shown = "  ".join(f"{k}: {errors[k]:.4f}" for k in sorted({max(100, best - 200), best, min(2000, best + 200), 400}))
    print(f"K = {best} fits best ({shown})")


def run(args):
    began = time.time()
    torch.set_num_threads(args.threads)
    torch.manual_seed(args.seed)
    data = records.load_records(args.data, max_score=args.max_score, min_ply=args.min_ply, limit=args.limit)
    train_index, val_index = split(len(data), args.val_fraction, args.seed)
    val_index = val_index[:args.val_max]
    if len(val_index) == 0 or len(train_index) == 0:
        raise records.DataError(f"{len(data)} positions are too few to split")
    print(f"training on {len(train_index)} positions, validating on {len(val_index)}; {args.threads} threads")
    net = model.Net()
    os.makedirs(os.path.dirname(os.path.abspath(args.out)), exist_ok=True)
    train(net, data, train_index, val_index, args)
    net.quantised = args.quantised_epochs > 0
    export.export(net, data[val_index], args.out, args.reference_positions, args.engine)
    print(f"done in {(time.time() - began) / 60:.1f} min: {len(data)} positions "
          f"({len(data) * records.RECORD_BYTES / 1e6:.0f} MB)")


def main(argv):
    args = options(argv)
    try:
        if args.self_test:
            import selftest
            selftest.run(args)
        elif args.fit_scale:
            fit_scale(args)
        else:
            run(args)
    except (records.DataError, OSError) as e:
        sys.exit(f"train.py: {e}")
    except KeyboardInterrupt:
        sys.exit(f"train.py: interrupted; the last finished epoch is in {args.checkpoint}")


if __name__ == "__main__":
    main(sys.argv[1:])
