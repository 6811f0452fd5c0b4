/*
 * Wraps the shared session qvl_net_session for the program's calls. Each call returns a fixed
 * fallback when no session exists, and otherwise forwards to the session, taking its lock wherever
 * it reads or changes shared lists. qvl_net_session_next_message stores the sender of the text it
 * returns, and qvl_net_session_last_sender reads that value afterwards, so the two are called in
 * that order.
 */
#include "net/session_commands.h"

#include <cstring>

#include "net/net_session.h"
#include "platform/clock.h"

namespace {

constexpr int kEndResult = 101;
constexpr int kNameRoom = 256;  // 255 characters and the NUL

// The sender of the text last returned; a call that returns no text leaves it as it was.
int32_t g_last_sender = 0;

BasicString bytes_text(const uint8_t* bytes, int length) {
  BasicString s;
  std::memcpy(s.buffer(length), bytes, static_cast<size_t>(length));
  s.text[length] = 0;
  s.length = length;
  return s;
}

}  // namespace

int qvl_net_session_host(int port) {
  return qvl_net_session && qvl_net_session->host(port) ? 1 : 0;
}

int qvl_net_session_join(const BasicString& host, int port) {
  return qvl_net_session && qvl_net_session->join(host.c_str(), port) ? 1 : 0;
}

int qvl_net_session_end() {
  if (qvl_net_session) qvl_net_session->stop();
  return kEndResult;
}

int qvl_net_session_is_running() {
  return qvl_net_session ? qvl_net_session->locked_read(qvl_net_session->running) : 0;
}

int qvl_net_session_allow_join(int flag) {
  if (!qvl_net_session) return 0;
  NetSession& s = *qvl_net_session;
  {
    // The lock is held only inside this block, so it is already released when the thread is woken.
    SessionLock hold(s);
    s.accept_new = flag != 0 ? 1 : 0;
  }
  s.wake_thread();  // a machine that waits to be accepted is taken now
  return 0;
}

int qvl_net_session_add_player(const BasicString& name) {
  return qvl_net_session ? qvl_net_session->add_player(name.c_str()) : 0;
}

int qvl_net_session_remove_player(int id) {
  // An id outside 1..kPlayerIdLast comes back unchanged and the session is not touched; with no
  // session the result is -1.
  if (id < 1 || id > kPlayerIdLast) return id;
  return qvl_net_session ? qvl_net_session->send_remove_player(static_cast<uint16_t>(id)) : -1;
}

int qvl_net_session_send_text(int from, int to, const BasicString& text) {
  if (!qvl_net_session) return 0;
  const uint16_t target = to == 0 ? kPlayerIdAll : static_cast<uint16_t>(to);
  return qvl_net_session->send_text(static_cast<uint16_t>(from), target, text.text, text.length)
             ? 1
             : 0;
}

BasicString qvl_net_session_next_message(int id) {
  if (!qvl_net_session) return BasicString();
  NetSession& s = *qvl_net_session;
  BasicString text;
  SessionLock hold(s);
  NetPlayer* p = s.local_player(static_cast<uint16_t>(id));
  if (!p) return text;
  // The time is stamped before the empty check, so a call that finds no text still marks the
  // player as read.
  p->read_at = s.program_clock(qvl_os_clock_ms());  // a player that is read gets every text
  if (p->messages.empty()) return text;
  text = bytes_text(p->messages.front_text(), p->messages.front_length());
  g_last_sender = p->messages.front_sender();
  // The session's running total of queued text cost drops by the amount pop reports for the
  // removed text.
  s.local_text_cost -= p->messages.pop();
  return text;
}

int qvl_net_session_last_sender() { return g_last_sender; }

int qvl_net_session_next_left_player() {
  if (!qvl_net_session) return 0;
  NetSession& s = *qvl_net_session;
  SessionLock hold(s);
  // Only the host hands out departures: one per call, taken from the tail of the list, and 0 once
  // none is left.
  if (!s.hosting || !s.left_players.tail) return 0;
  const int id = s.left_players.tail->payload.id;
  s.left_players.erase(s.left_players.tail);
  return id;
}

int qvl_net_session_player_count() {
  // A session that exists but is not running counts as having no players.
  if (!qvl_net_session || !qvl_net_session_is_running()) return 0;
  return qvl_net_session->player_count();
}

int qvl_net_session_player_id(int n) {
  return qvl_net_session ? qvl_net_session->player_id_at(static_cast<uint16_t>(n)) : 0;
}

BasicString qvl_net_session_player_name(int id) {
  char name[kNameRoom];
  if (!qvl_net_session ||
      !qvl_net_session->player_name(static_cast<uint16_t>(id), name, sizeof name))
    return BasicString(kSessionNoData);
  return BasicString(name);
}
