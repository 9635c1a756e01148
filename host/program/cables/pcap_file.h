// A capture of frames in the pcap format, stamped with simulated time.
#pragma once

#include <string>

#include "base/bytes.h"

namespace host {

class PcapFile {
 public:
  /// Begins the file, or after a reset goes on with it. Throws `std::runtime_error` when it cannot.
  explicit PcapFile(const std::string& path);
  ~PcapFile();
  PcapFile(const PcapFile&) = delete;
  PcapFile& operator=(const PcapFile&) = delete;

  /// The frame is in the file when this returns.
  void record(base::Bytes frame) const;

  /// Holds the file open across a reset.
  void keep() const;

 private:
  int descriptor_;
};

}  // namespace host
