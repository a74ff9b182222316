#include "core/mesh/pixel_elements.h"

#include <algorithm>
#include <cmath>

#include "core/work/thread_pool.h"

namespace qm {

namespace {

// Rows per task: enough work each to outweigh handing it out.
constexpr int32_t kRowsPerTask = 16;

void ForRowBands(int32_t rows, ThreadPool* pool,
                 const std::function<void(int32_t, int32_t)>& band) {
  const auto bands = static_cast<std::size_t>((rows + kRowsPerTask - 1) / kRowsPerTask);
  const auto one = [&](std::size_t b) {
    const auto r0 = static_cast<int32_t>(b) * kRowsPerTask;
    band(r0, std::min(rows, r0 + kRowsPerTask));
  };
  if (pool == nullptr) {
    for (std::size_t b = 0; b < bands; ++b) one(b);
  } else {
    pool->ParallelFor(bands, one);
  }
}

}  // namespace

PixelElements::PixelElements(const MeshIndex& index, const MeshWindow& window, ThreadPool* pool)
    : window_(window) {
  const std::size_t cols = static_cast<std::size_t>(std::max(window.cols, 0));
  const std::size_t pixels = cols * static_cast<std::size_t>(std::max(window.rows, 0));
  triangle_.assign(pixels, -1);
  weights_.assign(pixels * 2, 0.0f);
  ForRowBands(window.rows, pool, [&](int32_t r0, int32_t r1) {
    for (int32_t r = r0; r < r1; ++r) {
      const double y = window.top - (r + 0.5) * window.height;
      for (std::size_t c = 0; c < cols; ++c) {
        const double x = window.left + (static_cast<double>(c) + 0.5) * window.width;
        const MeshHit hit = index.Locate(x, y);
        const std::size_t p = static_cast<std::size_t>(r) * cols + c;
        triangle_[p] = hit.triangle;
        weights_[p * 2] = static_cast<float>(hit.weights[0]);
        weights_[p * 2 + 1] = static_cast<float>(hit.weights[1]);
      }
    }
  });
}

void PixelElements::Interpolate(const Mesh& mesh, MeshValuesAt at, std::span<const float> values,
                                float empty, float* out, std::span<const uint8_t> active,
                                ThreadPool* pool) const {
  const std::size_t cols = static_cast<std::size_t>(std::max(window_.cols, 0));
  const bool faces = at == MeshValuesAt::Faces;
  ForRowBands(window_.rows, pool, [&](int32_t r0, int32_t r1) {
    const std::size_t end = static_cast<std::size_t>(r1) * cols;
    for (std::size_t p = static_cast<std::size_t>(r0) * cols; p < end; ++p) {
      const int32_t t = triangle_[p];
      float v = empty;
      if (t >= 0 && (active.empty() || active[static_cast<std::size_t>(mesh.FaceOf(t))] != 0)) {
        if (faces) {
          v = values[static_cast<std::size_t>(mesh.FaceOf(t))];
        } else {
          const auto& n = mesh.Triangle(t);
          const float a = weights_[p * 2], b = weights_[p * 2 + 1];
          v = a * values[static_cast<std::size_t>(n[0])] +
              b * values[static_cast<std::size_t>(n[1])] +
              (1.0f - a - b) * values[static_cast<std::size_t>(n[2])];
        }
        if (!std::isfinite(v)) v = empty;
      }
      out[p] = v;
    }
  });
}

}  // namespace qm
