/*
 * Keeps each player once, in a map keyed by its place in the order, and indexes it three ways: a
 * paged table of pointers from id to player, an order-statistics tree of the non-query players,
 * and each slot's map from order to id. add and remove update all of these together, so they stay
 * in step. Assigned ids that free up are queued for take_id to hand out again.
 */
#include "net/session_roster.h"

// The id's high byte picks the page and its low byte the entry; id 0x0165 is page 1, entry 0x65. A
// page not yet made gives null, and nothing is allocated.
NetPlayer* PlayerRoster::find(uint16_t id) const {
  const size_t page = id >> 8;
  return page < by_id_.size() && by_id_[page] ? (*by_id_[page])[id & 0xFF] : nullptr;
}

NetPlayer*& PlayerRoster::slot_of(uint16_t id) {
  const size_t page = id >> 8;
  if (by_id_.size() <= page) by_id_.resize(page + 1);
  if (!by_id_[page]) by_id_[page] = std::make_unique<Page>(Page{});
  return (*by_id_[page])[id & 0xFF];
}

// The pointer kept in the id table stays valid because std::map never moves its nodes; a player
// inserted with query set is left out of counted_.
NetPlayer& PlayerRoster::add(int32_t slot, uint16_t id, uint8_t query, const char* name) {
  const uint64_t order = next_order_++;
  NetPlayer& p = by_order_[order];
  p.slot = slot;
  p.id = id;
  p.query = query;
  p.reserved = 0;
  qvl_net_copy_name(p.name, name);
  p.order = order;
  slot_of(id) = &p;
  if (!query) counted_.insert({order, id});
  by_slot_[slot].emplace(order, id);
  return p;
}

bool PlayerRoster::remove(uint16_t id, uint8_t* query) {
  NetPlayer* p = find(id);
  if (!p) return false;
  if (query) *query = p->query;
  if (!p->query) counted_.erase(p->order);
  auto slot = by_slot_.find(p->slot);
  if (slot != by_slot_.end()) {
    slot->second.erase(p->order);
    if (slot->second.empty()) by_slot_.erase(slot);
  }
  slot_of(id) = nullptr;
  by_order_.erase(p->order);
  // Only assigned ids are queued for reuse, in the order they were freed.
  if (qvl_net_id_assigned(id)) free_ids_.push_back(id);
  return true;
}

void PlayerRoster::clear() {
  by_order_.clear();
  by_id_.clear();
  counted_.clear();
  by_slot_.clear();
  free_ids_.clear();
  // Places in the order count from 1 again.
  next_order_ = 1;
}

int PlayerRoster::players_of(int32_t slot) const {
  auto it = by_slot_.find(slot);
  return it == by_slot_.end() ? 0 : static_cast<int>(it->second.size());
}

std::vector<uint16_t> PlayerRoster::ids_of(int32_t slot) const {
  std::vector<uint16_t> ids;
  auto it = by_slot_.find(slot);
  if (it == by_slot_.end()) return ids;
  for (const auto& [order, id] : it->second) ids.push_back(id);
  return ids;
}
