#!/usr/bin/env python3
# The comparison maps worked out with numpy over what GDAL reads, checked
# cell for cell against the .asc grids quillmere-export wrote.
#   compare_reference.py difference OUT TOLERANCE A-FILES... -- B-FILES...
#   compare_reference.py ensemble OUT PERCENTILE FRAME MEMBER-FILES... [-- MEMBER-FILES...]...
#   compare_reference.py flow OUT DEBRIS-FACTOR A-FILES... -- B-FILES...
# (the .wd files, with their .Vx and .Vy beside them)
# FRAME is the frame (from 1) the probability is of, or 0 for any time.
# Prints each cell that differs and exits 1 when one does.
import sys

import numpy as np
from osgeo import gdal

gdal.UseExceptions()
WET = np.float32(0.001)


def read(path):
    """Cells as float32 with NaN for no data, and the grid's west, north, dx, dy."""
    ds = gdal.Open(path)
    band = ds.GetRasterBand(1)
    cells = band.ReadAsArray().astype(np.float32)
    nodata = band.GetNoDataValue()
    bad = ~np.isfinite(cells)
    if nodata is not None:
        bad |= cells == np.float32(nodata)
    cells[bad] = np.nan
    x0, dx, _, y0, _, dy = ds.GetGeoTransform()
    return cells, (x0, y0, dx, -dy)


def on_base(cells, at, base, shape):
    """`cells` laid on the base grid: each base cell takes the cell under its centre."""
    bx, by, bdx, bdy = base
    x0, y0, dx, dy = at
    rows, cols = shape
    cx = bx + (np.arange(cols) + 0.5) * bdx
    cy = by - (np.arange(rows) + 0.5) * bdy
    j = np.floor((cx - x0) / dx).astype(int)
    i = np.floor((y0 - cy) / dy).astype(int)
    out = np.full(shape, np.nan, dtype=np.float32)
    ok_j = (j >= 0) & (j < cells.shape[1])
    ok_i = (i >= 0) & (i < cells.shape[0])
    out[np.ix_(ok_i, ok_j)] = cells[np.ix_(i[ok_i], j[ok_j])]
    return out


def frames(paths):
    read_all = [read(p) for p in paths]
    return np.stack([c for c, _ in read_all]), read_all[0][1]


def max_depth(stack):
    with np.errstate(invalid="ignore"):
        return np.fmax.reduce(stack, axis=0)


faults = 0


def check(name, want, out):
    global faults
    got, _ = read(out + "/" + name)
    if got.shape != want.shape:
        print(f"{name}: {got.shape} cells, numpy has {want.shape}")
        faults += 1
        return
    if np.isnan(want).all():  # nothing compared would prove nothing
        print(f"{name}: numpy has no cell with a value")
        faults += 1
    same = (got == want.astype(np.float32)) | (np.isnan(got) & np.isnan(want))
    for i, j in zip(*np.nonzero(~same)):
        print(f"{name}: cell {j},{i} is {got[i, j]!r}, numpy has {np.float32(want[i, j])!r}")
        faults += 1


def difference(out, tolerance, a_paths, b_paths):
    a, a_at = frames(a_paths)
    b, b_at = frames(b_paths)
    shape = a.shape[1:]
    b = np.stack([on_base(f, b_at, a_at, shape) for f in b])
    for k in range(min(len(a), len(b))):
        check(f"difference-{k + 1:04d}.asc", b[k] - a[k], out)
    ma, mb = max_depth(a), max_depth(b)
    check("max-difference.asc", mb - ma, out)
    wa, wb = ma > WET, mb > WET
    d = mb - ma
    classes = np.zeros(shape, dtype=np.float32)
    classes[~wa & wb] = 1
    classes[wa & ~wb] = 2
    classes[wa & wb & (d > np.float32(tolerance))] = 3
    classes[wa & wb & (d < -np.float32(tolerance))] = 4
    classes[np.isnan(ma) | np.isnan(mb)] = np.nan
    check("change-classes.asc", classes, out)


def ensemble(out, percentile, frame, members):
    base = None
    maxima, wet, data = [], [], []
    for paths in members:
        stack, at = frames(paths)
        if base is None:
            base, shape = at, stack.shape[1:]
        valid = ~np.isnan(stack)
        with np.errstate(invalid="ignore"):
            wets = stack > WET
        w = wets[frame - 1] if frame else wets.any(axis=0)
        maxima.append(on_base(max_depth(stack), at, base, shape))
        wet.append(on_base(w.astype(np.float32), at, base, shape))
        data.append(on_base(valid.any(axis=0).astype(np.float32), at, base, shape))
    maxima = np.stack(maxima).astype(np.float64)
    has = np.nansum(np.stack(data), axis=0)
    wets = np.nansum(np.stack(wet), axis=0)
    with np.errstate(invalid="ignore", divide="ignore"):
        check("probability.asc", np.where(has > 0, wets / has, np.nan), out)
    import warnings
    with warnings.catch_warnings():
        warnings.simplefilter("ignore", RuntimeWarning)
        check("members-max.asc", np.nanmax(maxima, axis=0), out)
        check("members-mean.asc", np.nanmean(maxima, axis=0), out)
        if percentile >= 0:
            name = f"percentile-{percentile:g}.asc"
            check(name, np.nanpercentile(maxima, percentile, axis=0), out)


def flow_maxima(paths, debris):
    """The largest speed and hazard rating of each cell while it is wet."""
    speeds, ratings = [], []
    for p in paths:
        d, at = read(p)
        vx, _ = read(p[:-3] + ".Vx")
        vy, _ = read(p[:-3] + ".Vy")
        with np.errstate(invalid="ignore"):
            wet = d > WET
        v = np.sqrt(vx.astype(np.float64) ** 2 + vy.astype(np.float64) ** 2).astype(np.float32)
        v[~wet] = np.nan
        df = np.where(d >= np.float32(0.25), debris, 0.0)
        hr = (d.astype(np.float64) * (v.astype(np.float64) + 0.5) + df).astype(np.float32)
        speeds.append(v)
        ratings.append(hr)
    return max_depth(np.stack(speeds)), max_depth(np.stack(ratings)), at


def flow(out, debris, a_paths, b_paths):
    sa, ra, a_at = flow_maxima(a_paths, debris)
    sb, rb, b_at = flow_maxima(b_paths, debris)
    check("max-speed-difference.asc", on_base(sb, b_at, a_at, sa.shape) - sa, out)
    check("max-hazard-difference.asc", on_base(rb, b_at, a_at, ra.shape) - ra, out)


def groups(args):
    out = [[]]
    for a in args:
        if a == "--":
            out.append([])
        else:
            out[-1].append(a)
    return out


if sys.argv[1] == "difference":
    a, b = groups(sys.argv[4:])
    difference(sys.argv[2], float(sys.argv[3]), a, b)
elif sys.argv[1] == "flow":
    a, b = groups(sys.argv[4:])
    flow(sys.argv[2], float(sys.argv[3]), a, b)
else:
    ensemble(sys.argv[2], float(sys.argv[3]), int(sys.argv[4]), groups(sys.argv[5:]))
print(f"{faults} cells differ")
sys.exit(1 if faults else 0)
