/*
 * Checks a mail server's certificate with CryptoAPI, taking the certificates of a PEM file
 * (CAFile) as extra roots. CaFileStore::load reads that file into a store held in memory.
 * checkServerCertificate builds a chain from the server's certificate, the intermediates the
 * server sent and that store. checkChain then judges the chain's trust status, and checkPolicy
 * judges the SSL policy for the server's name. A fault becomes a TlsFailure whose kind sorts it
 * and whose text carries the status in hex; no failure means the certificate passes.
 */
#include "net/schannel_trust.h"

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include "common/win32/wide_text.h"

namespace vorna::net {
namespace {

std::string hex(DWORD code) {
  // Sixteen characters hold "0x", eight digits and the terminator: code 0x20 gives "0x00000020",
  // zero-padded and upper case.
  char text[16];
  std::snprintf(text, sizeof text, "0x%08lX", static_cast<unsigned long>(code));
  return text;
}

// Adds each "-----BEGIN CERTIFICATE-----" block of pem; returns how many were taken.
int addPemCertificates(HCERTSTORE store, const std::string& pem) {
  static const std::string begin = "-----BEGIN CERTIFICATE-----", end = "-----END CERTIFICATE-----";
  int added = 0;
  // The end marker is sought from this block's start on. Once none is left, no later block can be
  // whole either, so the loop stops rather than skipping ahead.
  for (std::size_t at = pem.find(begin); at != std::string::npos; at = pem.find(begin, at + 1)) {
    const std::size_t stop = pem.find(end, at);
    if (stop == std::string::npos) break;
    const std::string block = pem.substr(at, stop + end.size() - at);
    DWORD size = 0;
    // The first call, with no output buffer, asks only for the decoded size. A block that does not
    // decode is skipped and the next one is tried.
    if (!CryptStringToBinaryA(block.c_str(), static_cast<DWORD>(block.size()), CRYPT_STRING_BASE64HEADER, nullptr,
                              &size, nullptr, nullptr)) {
      continue;
    }
    std::vector<BYTE> der(size);
    // Only blocks that both decode and enter the store are counted. CERT_STORE_ADD_ALWAYS adds a
    // duplicate block again and counts it again.
    if (CryptStringToBinaryA(block.c_str(), static_cast<DWORD>(block.size()), CRYPT_STRING_BASE64HEADER, der.data(),
                             &size, nullptr, nullptr) &&
        CertAddEncodedCertificateToStore(store, X509_ASN_ENCODING, der.data(), size, CERT_STORE_ADD_ALWAYS, nullptr)) {
      ++added;
    }
  }
  return added;
}

// Whether the store holds this very certificate: its whole encoding, not only the issuer
// and serial number that CERT_FIND_EXISTING and CertCompareCertificate compare. A root
// made with CAFile's name and serial but another key must not pass for CAFile's root.
bool storeHolds(HCERTSTORE store, PCCERT_CONTEXT certificate) {
  if (!store) return false;
  // Passing the previous context to CertEnumCertificatesInStore frees it, and the walk ends on
  // null. So only the context returned on a match has to be freed here.
  for (PCCERT_CONTEXT held = CertEnumCertificatesInStore(store, nullptr); held;
       held = CertEnumCertificatesInStore(store, held)) {
    // The sizes are compared first, so memcmp reads no further than either encoding.
    if (held->cbCertEncoded == certificate->cbCertEncoded &&
        std::memcmp(held->pbCertEncoded, certificate->pbCertEncoded, certificate->cbCertEncoded) == 0) {
      CertFreeCertificateContext(held);
      return true;
    }
  }
  return false;
}

// The faults of the chain itself, before the name is looked at.
std::optional<TlsFailure> chainFailure(DWORD status) {
  // These bits are tested before the time bit, so a chain that is both rootless and expired
  // reports UnknownRoot.
  if (status & (CERT_TRUST_IS_UNTRUSTED_ROOT | CERT_TRUST_IS_PARTIAL_CHAIN)) {
    return TlsFailure{TlsFailureKind::UnknownRoot, "the chain ends at no trusted root (status " + hex(status) + ")"};
  }
  if (status & CERT_TRUST_IS_NOT_TIME_VALID) {
    return TlsFailure{TlsFailureKind::Expired, "a certificate is out of its validity period (status " + hex(status) + ")"};
  }
  // Any other bit left set is reported as BadCertificate with the raw status.
  if (status != CERT_TRUST_NO_ERROR) return TlsFailure{TlsFailureKind::BadCertificate, "chain status " + hex(status)};
  return std::nullopt;
}

std::optional<TlsFailure> policyFailure(DWORD error) {
  switch (error) {
    // A dwError of zero means the SSL policy passed.
    case 0: return std::nullopt;
    case static_cast<DWORD>(CERT_E_CN_NO_MATCH):
      return TlsFailure{TlsFailureKind::WrongName, "the name is not in the certificate (" + hex(error) + ")"};
    case static_cast<DWORD>(CERT_E_EXPIRED): return TlsFailure{TlsFailureKind::Expired, "policy " + hex(error)};
    case static_cast<DWORD>(CERT_E_UNTRUSTEDROOT):
    case static_cast<DWORD>(CERT_E_CHAINING): return TlsFailure{TlsFailureKind::UnknownRoot, "policy " + hex(error)};
    default: return TlsFailure{TlsFailureKind::BadCertificate, "policy " + hex(error)};
  }
}

// The SSL policy for the name; trustedByCaFile lets the root be one CryptoAPI does not know.
std::optional<TlsFailure> checkPolicy(PCCERT_CHAIN_CONTEXT chain, const std::string& serverName, bool trustedByCaFile) {
  std::wstring name = win32::widen(serverName);
  SSL_EXTRA_CERT_CHAIN_POLICY_PARA ssl{};
  ssl.cbSize = sizeof ssl;
  ssl.dwAuthType = AUTHTYPE_SERVER;
  // With CAFile's root, the policy only overlooks the unknown CA; it still checks the name and its
  // other rules.
  ssl.fdwChecks = trustedByCaFile ? 0x100 : 0;  // SECURITY_FLAG_IGNORE_UNKNOWN_CA
  ssl.pwszServerName = name.data();
  CERT_CHAIN_POLICY_PARA policy{};
  policy.cbSize = sizeof policy;
  policy.pvExtraPolicyPara = &ssl;
  CERT_CHAIN_POLICY_STATUS status{};
  status.cbSize = sizeof status;
  if (!CertVerifyCertificateChainPolicy(CERT_CHAIN_POLICY_SSL, chain, &policy, &status)) {
    return TlsFailure{TlsFailureKind::BadCertificate, "policy check failed " + hex(GetLastError())};
  }
  return policyFailure(status.dwError);
}

std::optional<TlsFailure> checkChain(PCCERT_CHAIN_CONTEXT chain, const CaFileStore& extraRoots,
                                     const std::string& serverName) {
  // This guard keeps the indexing below from reading an empty chain or an empty first element
  // list.
  if (chain->cChain == 0 || chain->rgpChain[0]->cElement == 0) {
    return TlsFailure{TlsFailureKind::BadCertificate, "empty chain"};
  }
  const CERT_SIMPLE_CHAIN* simple = chain->rgpChain[0];
  // The last element of the first simple chain is the certificate the chain ended at.
  PCCERT_CONTEXT root = simple->rgpElement[simple->cElement - 1]->pCertContext;
  DWORD status = chain->TrustStatus.dwErrorStatus;
  // A chain that ends at one of CAFile's certificates is trusted as if it ended at a system root.
  const bool trustedByCaFile = (status & CERT_TRUST_IS_UNTRUSTED_ROOT) && storeHolds(extraRoots.store(), root);
  if (trustedByCaFile) status &= ~static_cast<DWORD>(CERT_TRUST_IS_UNTRUSTED_ROOT);
  if (auto failure = chainFailure(status)) return failure;
  return checkPolicy(chain, serverName, trustedByCaFile);
}

}  // namespace

CaFileStore::~CaFileStore() {
  if (store_) CertCloseStore(store_, 0);
}

std::optional<TlsFailure> CaFileStore::load(const std::string& path) {
  std::ifstream in(std::filesystem::path(win32::widen(path)), std::ios::binary);
  if (!in) return TlsFailure{TlsFailureKind::CaFile, "cannot read " + path};
  const std::string pem{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  // The store is created only once the file has been read, so an unreadable path leaves store_ as
  // it was.
  store_ = CertOpenStore(CERT_STORE_PROV_MEMORY, 0, 0, CERT_STORE_CREATE_NEW_FLAG, nullptr);
  if (!store_) return TlsFailure{TlsFailureKind::CaFile, "no certificate store " + hex(GetLastError())};
  // A file that was read but holds no certificate that decodes is a CaFile failure too.
  if (addPemCertificates(store_, pem) == 0) return TlsFailure{TlsFailureKind::CaFile, path + " holds no certificate"};
  return std::nullopt;
}

std::optional<TlsFailure> checkServerCertificate(PCCERT_CONTEXT server, const CaFileStore& extraRoots,
                                                 const std::string& serverName) {
  // The intermediates the server sent, and CAFile's roots, both help build the chain.
  HCERTSTORE additional = CertOpenStore(CERT_STORE_PROV_COLLECTION, 0, 0, 0, nullptr);
  if (!additional) return TlsFailure{TlsFailureKind::BadCertificate, "no certificate store " + hex(GetLastError())};
  // The collection lends chain building both sources without copying them.
  if (server->hCertStore) CertAddStoreToCollection(additional, server->hCertStore, 0, 0);
  if (extraRoots.store()) CertAddStoreToCollection(additional, extraRoots.store(), 0, 0);

  LPSTR serverAuth[] = {const_cast<LPSTR>(szOID_PKIX_KP_SERVER_AUTH)};
  CERT_CHAIN_PARA parameters{};
  parameters.cbSize = sizeof parameters;
  parameters.RequestedUsage.dwType = USAGE_MATCH_TYPE_OR;
  parameters.RequestedUsage.Usage.cUsageIdentifier = 1;
  parameters.RequestedUsage.Usage.rgpszUsageIdentifier = serverAuth;
  PCCERT_CHAIN_CONTEXT chain = nullptr;
  std::optional<TlsFailure> failure;
  // With the default chain engine, the chain must allow server authentication, the one usage asked
  // for above.
  if (!CertGetCertificateChain(nullptr, server, nullptr, additional, &parameters, 0, nullptr, &chain)) {
    failure = TlsFailure{TlsFailureKind::BadCertificate, "no chain " + hex(GetLastError())};
  } else {
    failure = checkChain(chain, extraRoots, serverName);
    // The chain is freed only after checkChain has used it. The collection store is closed on both
    // paths.
    CertFreeCertificateChain(chain);
  }
  CertCloseStore(additional, 0);
  return failure;
}

}  // namespace vorna::net
