"""The scripted peers of quillmere-export on workload S: what a modeller
writes with Python, GDAL, numpy and PIL to get the same pictures, end to end
(read the grids, take the ranges, colour, encode). Used by bench/run."""
import io
import subprocess
import time

import numpy as np
from osgeo import gdal
from PIL import Image

gdal.UseExceptions()


def _read(path):
    dataset = gdal.Open(path)  # held while its band is read: the band needs it
    band = dataset.GetRasterBand(1)
    return band.ReadAsArray().astype(np.float32), band.GetNoDataValue()


def _index(values, lo, hi):
    # The viewer's colour index: scaled, truncated, low 8 bits.
    scaled = (values.astype(np.float64) - lo) / (float(hi) - float(lo)) * 255.0
    return (scaled.astype(np.int64) & 255).astype(np.uint8)


def _frames(dem, frames):
    """Every frame as an RGB array, coloured as the viewer colours it."""
    z, z_nodata = _read(dem)
    valid = z[z != z_nodata]
    grey = _index(z, valid.min(), valid.max())
    grids = [_read(path) for path in frames]
    h_min = min(h[h != nodata].min() for h, nodata in grids)
    h_max = max(h[h != nodata].max() for h, nodata in grids)
    for h, _ in grids:
        c = _index(h, h_min, h_max)
        wet = h > np.float32(0.001)
        rgb = np.empty(h.shape + (3,), np.uint8)
        rgb[..., 0] = np.where(wet, c, grey)
        rgb[..., 1] = np.where(wet, 0, grey)
        rgb[..., 2] = np.where(wet, 255 - c, grey)
        yield rgb


def pil_pngs(dem, frames, out_dir):
    """Seconds to write out_dir/frame-0001.png ... with PIL's defaults."""
    start = time.perf_counter()
    for i, rgb in enumerate(_frames(dem, frames)):
        Image.fromarray(rgb, "RGB").save("%s/frame-%04d.png" % (out_dir, i + 1))
    return time.perf_counter() - start


def pil_pngs_into_ffmpeg(dem, frames, out_path, fps=10):
    """Seconds to make an MP4 from PIL PNGs piped into ffmpeg, as scripts do,
    with the export's own H.264 settings."""
    start = time.perf_counter()
    encoder = subprocess.Popen(
        ["ffmpeg", "-hide_banner", "-loglevel", "error", "-y", "-f", "image2pipe", "-c:v", "png",
         "-framerate", str(fps), "-i", "-", "-c:v", "libx264", "-preset", "medium", "-crf", "18", "-pix_fmt", "yuv420p",
         "-movflags", "+faststart", out_path], stdin=subprocess.PIPE)
    for rgb in _frames(dem, frames):
        buffer = io.BytesIO()
        Image.fromarray(rgb, "RGB").save(buffer, format="PNG")
        encoder.stdin.write(buffer.getvalue())
    encoder.stdin.close()
    if encoder.wait() != 0:
        raise RuntimeError("ffmpeg failed on the peer's PNGs")
    return time.perf_counter() - start
