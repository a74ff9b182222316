#include "core/gdal/hdf5_file.h"

#include <hdf5.h>

#include <algorithm>
#include <optional>
#include <type_traits>

#include "core/gdal/gdal_dataset.h"
#include "core/raster/grid_file.h"

// Steps are read on many threads at once, and netCDF-C reads HDF5 too.
#if !defined(H5_HAVE_THREADSAFE)
#error "the mesh readers need an HDF5 built thread-safe"
#endif

static_assert(std::is_same_v<hid_t, int64_t>);

namespace qm {

namespace {

// An id of the library's, closed by `close` when it goes.
class Id {
 public:
  Id(hid_t id, herr_t (*close)(hid_t)) : id_(id), close_(close) {}
  ~Id() {
    if (id_ >= 0) close_(id_);
  }
  Id(const Id&) = delete;
  Id& operator=(const Id&) = delete;
  hid_t operator*() const { return id_; }
  bool Valid() const { return id_ >= 0; }

 private:
  hid_t id_;
  herr_t (*close_)(hid_t);
};

std::string Trimmed(std::string text) {
  while (!text.empty() && (text.back() == ' ' || text.back() == '\0')) text.pop_back();
  const std::size_t end = text.find('\0');
  return end == std::string::npos ? text : text.substr(0, end);
}

// The texts of an attribute or dataset of string type `type` and `count`
// values, read by `read` into a buffer of the memory type it is given.
template <typename ReadInto>
std::vector<std::string> ReadTexts(hid_t type, hid_t space, std::size_t count, ReadInto read) {
  const Id memory(H5Tcopy(H5T_C_S1), H5Tclose);
  std::vector<std::string> texts;
  if (H5Tis_variable_str(type) > 0) {
    H5Tset_size(*memory, H5T_VARIABLE);
    std::vector<char*> values(count, nullptr);
    if (read(*memory, values.data()) < 0) return texts;
    for (char* v : values) texts.push_back(Trimmed(v ? v : ""));
    H5Dvlen_reclaim(*memory, space, H5P_DEFAULT, values.data());
    return texts;
  }
  // Room for the terminator, which a text padded with nulls in the file lacks.
  const std::size_t size = H5Tget_size(type) + 1;
  H5Tset_size(*memory, size);
  std::vector<char> buffer(size * count + 1, '\0');
  if (read(*memory, buffer.data()) < 0) return texts;
  for (std::size_t i = 0; i < count; ++i)
    texts.push_back(Trimmed(std::string(buffer.data() + i * size, size)));
  return texts;
}

std::size_t Elements(hid_t space) {
  const hssize_t n = H5Sget_simple_extent_npoints(space);
  return n > 0 ? static_cast<std::size_t>(n) : 0;
}

}  // namespace

Hdf5File::Hdf5File(const std::string& path, const std::string& name) : name_(name) {
  QuietHdf5OnThisThread();
  id_ = H5Fopen(path.c_str(), H5F_ACC_RDONLY, H5P_DEFAULT);
  if (id_ < 0) throw GridError(name_ + " cannot be read as HDF5");
}

Hdf5File::~Hdf5File() {
  if (id_ >= 0) H5Fclose(id_);
}

bool Hdf5File::Has(const std::string& object) const {
  std::size_t at = 0;
  while (at <= object.size()) {
    std::size_t end = object.find('/', at);
    if (end == std::string::npos) end = object.size();
    if (H5Lexists(id_, object.substr(0, end).c_str(), H5P_DEFAULT) <= 0) return false;
    at = end + 1;
  }
  return !object.empty();
}

std::vector<std::string> Hdf5File::Members(const std::string& group) const {
  std::vector<std::string> names;
  if (!group.empty() && !Has(group)) return names;
  const Id id(H5Gopen2(id_, group.empty() ? "/" : group.c_str(), H5P_DEFAULT), H5Gclose);
  H5G_info_t info{};
  if (!id.Valid() || H5Gget_info(*id, &info) < 0) return names;
  for (hsize_t i = 0; i < info.nlinks; ++i) {
    const ssize_t length =
        H5Lget_name_by_idx(*id, ".", H5_INDEX_NAME, H5_ITER_INC, i, nullptr, 0, H5P_DEFAULT);
    if (length <= 0) continue;
    std::string member(static_cast<std::size_t>(length) + 1, '\0');
    H5Lget_name_by_idx(*id, ".", H5_INDEX_NAME, H5_ITER_INC, i, member.data(), member.size(),
                       H5P_DEFAULT);
    member.resize(static_cast<std::size_t>(length));
    names.push_back(member);
  }
  return names;
}

std::vector<std::size_t> Hdf5File::Shape(const std::string& dataset) const {
  if (!Has(dataset)) throw GridError(name_ + " has no dataset " + dataset);
  const Id id(H5Dopen2(id_, dataset.c_str(), H5P_DEFAULT), H5Dclose);
  if (!id.Valid()) throw GridError(name_ + ": " + dataset + " is not a dataset");
  const Id space(H5Dget_space(*id), H5Sclose);
  const int rank = H5Sget_simple_extent_ndims(*space);
  if (rank < 0) throw GridError(name_ + ": " + dataset + " has no shape");
  std::vector<hsize_t> dims(static_cast<std::size_t>(rank));
  H5Sget_simple_extent_dims(*space, dims.data(), nullptr);
  return {dims.begin(), dims.end()};
}

template <typename T>
std::vector<T> Hdf5File::Read(const std::string& dataset, int64_t type,
                              const std::vector<std::size_t>* start,
                              const std::vector<std::size_t>* count) const {
  const std::vector<std::size_t> shape = Shape(dataset);
  const Id id(H5Dopen2(id_, dataset.c_str(), H5P_DEFAULT), H5Dclose);
  const Id space(H5Dget_space(*id), H5Sclose);
  std::size_t values = Elements(*space);
  hid_t memorySpace = H5S_ALL;
  std::optional<Id> memory;
  if (start != nullptr) {
    if (start->size() != shape.size() || count->size() != shape.size())
      throw GridError(name_ + ": " + dataset + " has " + std::to_string(shape.size()) +
                      " dimensions");
    const std::vector<hsize_t> from(start->begin(), start->end()),
        many(count->begin(), count->end());
    values = 1;
    for (std::size_t d = 0; d < shape.size(); ++d) {
      if (from[d] + many[d] > shape[d])
        throw GridError(name_ + ": " + dataset + " ends before the values asked of it");
      values *= many[d];
    }
    H5Sselect_hyperslab(*space, H5S_SELECT_SET, from.data(), nullptr, many.data(), nullptr);
    memory.emplace(H5Screate_simple(static_cast<int>(many.size()), many.data(), nullptr), H5Sclose);
    memorySpace = **memory;
  }
  std::vector<T> out(values);
  if (values > 0 &&
      H5Dread(*id, type, memorySpace, start ? *space : H5S_ALL, H5P_DEFAULT, out.data()) < 0)
    throw GridError(name_ + ": " + dataset + " cannot be read as numbers");
  return out;
}

std::vector<double> Hdf5File::Doubles(const std::string& dataset) const {
  return Read<double>(dataset, H5T_NATIVE_DOUBLE, nullptr, nullptr);
}

std::vector<int32_t> Hdf5File::Ints(const std::string& dataset) const {
  return Read<int32_t>(dataset, H5T_NATIVE_INT32, nullptr, nullptr);
}

std::vector<float> Hdf5File::Floats(const std::string& dataset) const {
  return Read<float>(dataset, H5T_NATIVE_FLOAT, nullptr, nullptr);
}

std::vector<uint8_t> Hdf5File::Bytes(const std::string& dataset) const {
  return Read<uint8_t>(dataset, H5T_NATIVE_UINT8, nullptr, nullptr);
}

std::vector<float> Hdf5File::Floats(const std::string& dataset,
                                    const std::vector<std::size_t>& start,
                                    const std::vector<std::size_t>& count) const {
  return Read<float>(dataset, H5T_NATIVE_FLOAT, &start, &count);
}

std::vector<uint8_t> Hdf5File::Bytes(const std::string& dataset,
                                     const std::vector<std::size_t>& start,
                                     const std::vector<std::size_t>& count) const {
  return Read<uint8_t>(dataset, H5T_NATIVE_UINT8, &start, &count);
}

std::vector<std::string> Hdf5File::Texts(const std::string& dataset) const {
  Shape(dataset);
  const Id id(H5Dopen2(id_, dataset.c_str(), H5P_DEFAULT), H5Dclose);
  const Id type(H5Dget_type(*id), H5Tclose);
  if (H5Tget_class(*type) != H5T_STRING)
    throw GridError(name_ + ": " + dataset + " does not hold texts");
  const Id space(H5Dget_space(*id), H5Sclose);
  return ReadTexts(*type, *space, Elements(*space), [&](hid_t memory, void* into) {
    return H5Dread(*id, memory, H5S_ALL, H5S_ALL, H5P_DEFAULT, into);
  });
}

std::string Hdf5File::Text(const std::string& object, const std::string& attribute) const {
  if (!object.empty() && !Has(object)) return "";
  const char* at = object.empty() ? "." : object.c_str();
  if (H5Aexists_by_name(id_, at, attribute.c_str(), H5P_DEFAULT) <= 0) return "";
  const Id id(H5Aopen_by_name(id_, at, attribute.c_str(), H5P_DEFAULT, H5P_DEFAULT), H5Aclose);
  const Id type(H5Aget_type(*id), H5Tclose);
  if (!id.Valid() || H5Tget_class(*type) != H5T_STRING) return "";
  const Id space(H5Aget_space(*id), H5Sclose);
  const std::vector<std::string> texts =
      ReadTexts(*type, *space, std::max<std::size_t>(1, Elements(*space)),
                [&](hid_t memory, void* into) { return H5Aread(*id, memory, into); });
  return texts.empty() ? "" : texts.front();
}

}  // namespace qm
