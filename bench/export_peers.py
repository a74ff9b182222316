"""The scripted peers of quillmere-export on workload S: what a modeller
writes with Python, GDAL, numpy and PIL to get the same pictures, end to end
(read the grids, take the ranges, colour, encode), in one process and in as
many processes as the viewer uses threads. Used by bench/run."""
import io
import multiprocessing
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


def _grey(dem):
    z, z_nodata = _read(dem)
    valid = z[z != z_nodata]
    return _index(z, valid.min(), valid.max())


def _range(grids):
    return (min(h[h != nodata].min() for h, nodata in grids),
            max(h[h != nodata].max() for h, nodata in grids))


def _rgb(h, grey, h_min, h_max):
    c = _index(h, h_min, h_max)
    wet = h > np.float32(0.001)
    rgb = np.empty(h.shape + (3,), np.uint8)
    rgb[..., 0] = np.where(wet, c, grey)
    rgb[..., 1] = np.where(wet, 0, grey)
    rgb[..., 2] = np.where(wet, 255 - c, grey)
    return rgb


def _frames(dem, frames):
    """Every frame as an RGB array, coloured as the viewer colours it."""
    grey = _grey(dem)
    grids = [_read(path) for path in frames]
    h_min, h_max = _range(grids)
    for h, _ in grids:
        yield _rgb(h, grey, h_min, h_max)


def pil_pngs(dem, frames, out_dir):
    """Seconds to write out_dir/frame-0001.png ... with PIL's defaults."""
    start = time.perf_counter()
    for i, rgb in enumerate(_frames(dem, frames)):
        Image.fromarray(rgb, "RGB").save("%s/frame-%04d.png" % (out_dir, i + 1))
    return time.perf_counter() - start


# The export's own H.264 settings.
_H264 = ["-c:v", "libx264", "-preset", "medium", "-crf", "18", "-pix_fmt", "yuv420p",
         "-movflags", "+faststart"]


def pil_pngs_into_ffmpeg(dem, frames, out_path, fps=10):
    """Seconds to make an MP4 from PIL PNGs piped into ffmpeg, as scripts do."""
    start = time.perf_counter()
    encoder = subprocess.Popen(
        ["ffmpeg", "-hide_banner", "-loglevel", "error", "-y", "-f", "image2pipe", "-c:v", "png",
         "-framerate", str(fps), "-i", "-"] + _H264 + [out_path], stdin=subprocess.PIPE)
    for rgb in _frames(dem, frames):
        buffer = io.BytesIO()
        Image.fromarray(rgb, "RGB").save(buffer, format="PNG")
        encoder.stdin.write(buffer.getvalue())
    encoder.stdin.close()
    if encoder.wait() != 0:
        raise RuntimeError("ffmpeg failed on the peer's PNGs")
    return time.perf_counter() - start


def raw_rgb_into_ffmpeg(dem, frames, out_path, fps=10):
    """Seconds to make an MP4 from the RGB arrays piped raw into ffmpeg: the
    cheapest way a script has, nothing encoded twice."""
    start = time.perf_counter()
    encoder = None
    for rgb in _frames(dem, frames):
        if encoder is None:
            encoder = subprocess.Popen(
                ["ffmpeg", "-hide_banner", "-loglevel", "error", "-y", "-f", "rawvideo",
                 "-pix_fmt", "rgb24", "-s", "%dx%d" % (rgb.shape[1], rgb.shape[0]),
                 "-framerate", str(fps), "-i", "-"] + _H264 + [out_path], stdin=subprocess.PIPE)
        encoder.stdin.write(rgb.tobytes())
    encoder.stdin.close()
    if encoder.wait() != 0:
        raise RuntimeError("ffmpeg failed on the peer's frames")
    return time.perf_counter() - start


def _read_only(path):
    _read(path)


def gdal_reads_in_processes(frames, workers):
    """Seconds for GDAL to read every frame, `workers` processes at once."""
    start = time.perf_counter()
    with multiprocessing.get_context("fork").Pool(workers) as pool:
        pool.map(_read_only, frames, chunksize=1)
    return time.perf_counter() - start


def _pil_worker(conn, frames, mine, grey, out_dir):
    grids = [_read(frames[i]) for i in mine]
    conn.send(_range(grids))
    h_min, h_max = conn.recv()
    for i, (h, _) in zip(mine, grids):
        Image.fromarray(_rgb(h, grey, h_min, h_max), "RGB").save("%s/frame-%04d.png" % (out_dir, i + 1))
    conn.send(True)


def pil_pngs_in_processes(dem, frames, out_dir, workers):
    """pil_pngs with the frames shared out over `workers` processes: each
    reads its frames and sends their range, then colours and writes them with
    the range of all."""
    start = time.perf_counter()
    grey = _grey(dem)
    context = multiprocessing.get_context("fork")
    links, workers_started = [], []
    for first in range(min(workers, len(frames))):
        ours, theirs = context.Pipe()
        worker = context.Process(target=_pil_worker,
                                 args=(theirs, frames, range(first, len(frames), workers), grey,
                                       out_dir))
        worker.start()
        links.append(ours)
        workers_started.append(worker)
    ranges = [link.recv() for link in links]
    whole = (min(r[0] for r in ranges), max(r[1] for r in ranges))
    for link in links:
        link.send(whole)
    for link in links:
        link.recv()
    for worker in workers_started:
        worker.join()
        if worker.exitcode != 0:
            raise RuntimeError("a PIL worker failed")
    return time.perf_counter() - start
