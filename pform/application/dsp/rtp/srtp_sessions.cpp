// The call's two SRTP sessions, on libsrtp.
#include "pform/application/dsp/rtp/srtp_sessions.h"

#include <srtp2/srtp.h>

#include <algorithm>
#include <utility>

#include "port/console.h"
#include "port/sync.h"

namespace orv {
namespace {

static_assert(kSrtpTrailerRoom >= SRTP_MAX_TRAILER_LEN);

constexpr std::size_t kKeyAndSaltSize = 30;

srtp_t g_tx_session = nullptr;
srtp_t g_rx_session = nullptr;
port::SemId g_semMutex_tx = port::SemId::none;
port::SemId g_semMutex_rx = port::SemId::none;
bool g_srtp_start = false;

bool create(srtp_t& session, port::SemId guard, SrtpSuite suite, srtp_ssrc_type_t streams,
            base::Bytes key) {
  auto master = base::ByteReader(key).array<kKeyAndSaltSize>();
  srtp_policy_t policy{};
  if (suite == SrtpSuite::tag_32_bits) {
    srtp_crypto_policy_set_aes_cm_128_hmac_sha1_32(&policy.rtp);
  } else {
    srtp_crypto_policy_set_rtp_default(&policy.rtp);
  }
  // RTCP stays in the clear, as the peers expect.
  srtp_crypto_policy_set_rtcp_default(&policy.rtcp);
  policy.rtcp.sec_serv = sec_serv_none;
  policy.ssrc.type = streams;
  policy.key = master.data();

  const port::SemLock lock(guard);
  const srtp_err_status_t status =
      key.size() == master.size() ? srtp_create(&session, &policy) : srtp_err_status_bad_param;
  if (status == srtp_err_status_ok) return true;
  port::logMsg("srtp_create_status: %d\n", status);
  session = nullptr;
  return false;
}

void destroy(srtp_t& session, port::SemId guard, const char* name) {
  const port::SemLock lock(guard);
  if (session == nullptr) return;
  if (const int status = srtp_dealloc(std::exchange(session, nullptr)); status != 0) {
    port::logMsg("srtp_dealloc %s- status:%d \n", name, status);
  } else {
    port::logMsg("srtp_dealloc %s sucess\n", name);
  }
}

/// Runs one of the library's transforms over the first `size` bytes of `buffer`, in place.
SrtpResult transform(decltype(srtp_protect)* operation, const srtp_t& session, port::SemId guard,
                     base::MutableBytes buffer, std::size_t size) {
  const port::SemLock lock(guard);
  if (session == nullptr) return {srtp_err_status_no_ctx, {}};
  int length = static_cast<int>(size);
  const srtp_err_status_t status = operation(session, buffer.data(), &length);
  return {status, buffer.first(status == srtp_err_status_ok ? length : 0)};
}

}  // namespace

void srtp_library_init() {
  if (g_semMutex_tx != port::SemId::none) {
    port::logMsg("srtp_init() is already called \n");
    return;
  }
  if (const int status = srtp_init(); status != 0) {
    port::logMsg("srtp_init(): Error!-> err code: %d\n", status);
  } else {
    port::logMsg("srtp_init(): Success\n");
  }
  port::logMsg("Tx/RX semaphore initialization\n");
  g_semMutex_tx = port::semBCreate(port::SemState::full);
  g_semMutex_rx = port::semBCreate(port::SemState::full);
}

bool srtp_open(SrtpSuite suite, base::Bytes send_key, base::Bytes receive_key) {
  srtp_close();
  g_srtp_start = create(g_tx_session, g_semMutex_tx, suite, ssrc_any_outbound, send_key) &&
                 create(g_rx_session, g_semMutex_rx, suite, ssrc_any_inbound, receive_key);
  if (!g_srtp_start) srtp_close();
  return g_srtp_start;
}

void srtp_close() {
  g_srtp_start = false;
  destroy(g_tx_session, g_semMutex_tx, "tx");
  destroy(g_rx_session, g_semMutex_rx, "rx");
}

bool srtp_is_open() {
  return g_srtp_start;
}

SrtpResult protect_packet(base::Bytes packet, base::MutableBytes buffer) {
  if (buffer.size() < packet.size() + kSrtpTrailerRoom) return {srtp_err_status_bad_param, {}};
  std::ranges::copy(packet, buffer.begin());
  return transform(srtp_protect, g_tx_session, g_semMutex_tx, buffer, packet.size());
}

SrtpResult unprotect_packet(base::MutableBytes packet) {
  return transform(srtp_unprotect, g_rx_session, g_semMutex_rx, packet, packet.size());
}

}  // namespace orv
