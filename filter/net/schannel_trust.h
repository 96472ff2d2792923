#pragma once
// The certificate check behind the SChannel stream. SChannel is asked to leave the check
// to us (Wine does none at all), so it is done the same way everywhere: the chain built
// by CryptoAPI from the system's roots plus CAFile's, then the SSL policy with the name.
#include <windows.h>
#include <wincrypt.h>

#include <optional>
#include <string>

#include "net/upstream_stream.h"

namespace vorna::net {

// CAFile's certificates in a memory store (the store is null when there is no CAFile).
class CaFileStore {
 public:
  CaFileStore() = default;
  CaFileStore(const CaFileStore&) = delete;
  CaFileStore& operator=(const CaFileStore&) = delete;
  ~CaFileStore();
  // Loads the PEM file; CaFile failure when it cannot be read or holds no certificate.
  std::optional<TlsFailure> load(const std::string& path);
  HCERTSTORE store() const { return store_; }

 private:
  HCERTSTORE store_ = nullptr;
};

// Checks the server's certificate (with the intermediates it sent in its store) for serverName.
std::optional<TlsFailure> checkServerCertificate(PCCERT_CONTEXT server, const CaFileStore& extraRoots,
                                                 const std::string& serverName);

}  // namespace vorna::net
