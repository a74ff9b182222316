// An HDF5 file opened read only through the HDF5 library, with the few
// questions the mesh readers ask of it. Objects are named by their paths
// from the root ("Geometry/2D Flow Areas"). Every failure throws GridError
// naming the file.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace qm {

class Hdf5File {
 public:
  // `name` is the file's name in messages.
  Hdf5File(const std::string& path, const std::string& name);
  ~Hdf5File();
  Hdf5File(const Hdf5File&) = delete;
  Hdf5File& operator=(const Hdf5File&) = delete;

  const std::string& Name() const { return name_; }
  // Whether the object exists, every group on the way to it included.
  bool Has(const std::string& object) const;
  // The names of a group's members (the root's for ""), in the order of their names.
  std::vector<std::string> Members(const std::string& group) const;
  // A dataset's dimensions; a missing dataset is a fault naming it.
  std::vector<std::size_t> Shape(const std::string& dataset) const;

  // The whole dataset, converted by the library.
  std::vector<double> Doubles(const std::string& dataset) const;
  std::vector<int32_t> Ints(const std::string& dataset) const;
  std::vector<float> Floats(const std::string& dataset) const;
  std::vector<uint8_t> Bytes(const std::string& dataset) const;
  // `count` values from `start` of each dimension (a hyperslab).
  std::vector<float> Floats(const std::string& dataset, const std::vector<std::size_t>& start,
                            const std::vector<std::size_t>& count) const;
  std::vector<uint8_t> Bytes(const std::string& dataset, const std::vector<std::size_t>& start,
                             const std::vector<std::size_t>& count) const;
  // A dataset of texts, fixed or variable in length, trailing blanks cut.
  std::vector<std::string> Texts(const std::string& dataset) const;
  // A text attribute of an object, "" when it has none or it is no text.
  std::string Text(const std::string& object, const std::string& attribute) const;

 private:
  template <typename T>
  std::vector<T> Read(const std::string& dataset, int64_t type,
                      const std::vector<std::size_t>* start,
                      const std::vector<std::size_t>* count) const;

  std::string name_;
  int64_t id_ = -1;  // the library's hid_t
};

}  // namespace qm
