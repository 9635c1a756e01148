// The PPP framework's objects: its components, profiles, secrets and its one stack.
#include "host/net/net_task.h"
#include "host/net/ppp/connection.h"
#include "host/net/ppp/profile.h"
#include "port/ppp.h"

namespace port {
namespace {

using host::net::fail;
using host::net::post;
using host::ppp::Profile;
using host::ppp::Protocol;

constexpr std::size_t kMaxProfiles = 8;

/// No link does without these.
constexpr std::string_view kEssentials[] = {"PPP_O_ETHERNET", "MUX_ADAPTER", "PPP_LCP", "PPP_IPCP"};

struct Stack {
  PppStackId id{};
  Profile profile;
  PppStackCallbacks callbacks;
  /// Null when it could not be added.
  EndDevice* device = nullptr;
};

bool framework_exists = false;
std::set<std::string, std::less<>> components;
std::vector<std::pair<std::string, Profile>> profiles;
std::map<std::pair<Protocol, std::string>, std::string> secrets;
std::optional<Stack> only_stack;
int stacks_made = 0;

Profile* find(PppProfileId id) {
  const auto index = static_cast<std::size_t>(id) - 1;
  return index < profiles.size() ? &profiles[index].second : nullptr;
}

Stack* find(PppStackId id) {
  return only_stack && only_stack->id == id ? &*only_stack : nullptr;
}

EndDevice* device_for(const Profile& profile) {
  if (!std::ranges::all_of(kEssentials, pfwComponentExists) ||
      !std::ranges::all_of(profile.components(), pfwComponentExists)) {
    return nullptr;
  }
  return endFindByName(profile.text("muxDevName"),
                       base::leading_number(profile.text("muxDevUnit")));
}

void finish_deleting(PppStackId id) {
  const Stack* const stack = find(id);
  if (stack == nullptr) return;
  const PppStackCallbacks callbacks = stack->callbacks;
  if (host::ppp::has_connection()) return callbacks.delete_error(id);
  const bool was_added = stack->device != nullptr;
  only_stack.reset();
  if (was_added) callbacks.delete_complete(id);
}

}  // namespace

int pfwCreate(std::string_view name) {
  if (name.empty() || framework_exists) return fail(Errno::invalid);
  framework_exists = true;
  return OK;
}

int pfwComponentCreate(std::string_view name) {
  if (!framework_exists) return fail(Errno::invalid_id);
  components.emplace(name);
  return OK;
}

bool pfwComponentExists(std::string_view name) {
  return components.contains(name);
}

PppProfileId pfwProfileCreate(std::string_view name, PppProfileId parent) {
  const Profile* const inherited = find(parent);
  const auto is_named = [name](const auto& entry) { return entry.first == name; };
  if (!framework_exists || (parent != PppProfileId::none && inherited == nullptr) ||
      profiles.size() == kMaxProfiles || std::ranges::any_of(profiles, is_named)) {
    return PppProfileId::none;
  }
  profiles.emplace_back(name, inherited != nullptr ? *inherited : Profile());
  return static_cast<PppProfileId>(profiles.size());
}

int pfwProfileSet(PppProfileId profile, std::string_view parameter, std::string_view value) {
  Profile* const found = find(profile);
  if (found == nullptr) return fail(Errno::invalid_id);
  return found->set(parameter, value) ? OK : fail(Errno::invalid);
}

void pppSecretAdd(PppLogin login, std::string_view identity, std::string_view secret) {
  secrets[{login == PppLogin::chap ? Protocol::chap : Protocol::pap, std::string(identity)}] =
      secret;
}

PppStackId pfwStackAdd(PppProfileId profile, const PppStackCallbacks& callbacks) {
  const Profile* const found = find(profile);
  if (found == nullptr || only_stack) return PppStackId::none;
  const PppStackId id{++stacks_made};
  EndDevice* const device = device_for(*found);
  only_stack = Stack{id, *found, callbacks, device};
  post(std::bind_front(device != nullptr ? callbacks.add_complete : callbacks.add_error, id));
  return id;
}

int pfwStackDelete(PppStackId stack) {
  if (find(stack) == nullptr) return fail(Errno::invalid_id);
  post(std::bind_front(finish_deleting, stack));
  return OK;
}

int pfwStackDestroy(PppStackId stack) {
  if (find(stack) == nullptr) return fail(Errno::invalid_id);
  only_stack.reset();
  host::ppp::close_connection();
  return OK;
}

int pppConnectionOpen(PppStackId stack, const PppUpcalls& upcalls) {
  const Stack* const found = find(stack);
  if (found == nullptr) return fail(Errno::invalid_id);
  host::ppp::Settings settings = found->profile.settings();
  for (auto& [login, account] : settings.accounts) {
    const auto secret = secrets.find({login, account.user});
    if (secret != secrets.end()) account.password = secret->second;
  }
  return host::ppp::open_connection(stack, found->device, std::move(settings), upcalls);
}

int pppConnectionClose(PppStackId stack) {
  return find(stack) != nullptr ? host::ppp::close_connection() : fail(Errno::invalid_id);
}

}  // namespace port
