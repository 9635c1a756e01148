// The life of the PPPoE stack: added, opened, closed, deleted, and added again.
#include "pform/application/network/pppoe/pppoe.h"

#include <utility>

#include "pform/application/core/main_mcb.h"
#include "pform/application/core/network_start.h"
#include "pform/application/core/router.h"
#include "pform/application/network/pppoe/old_session.h"
#include "pform/application/network/pppoe/profiles.h"
#include "pform/application/ui/lcd_driver.h"
#include "pform/bsp/env/environment.h"
#include "pform/bsp/own_address.h"
#include "port/console.h"
#include "port/network.h"
#include "port/shell.h"
#include "port/task.h"

namespace orv {
namespace {

using port::ERROR;
using port::OK;
using port::PppStackId;

constexpr int kRouteTaskPriority = 50;
constexpr std::size_t kRouteTaskStackBytes = 4096;
constexpr int kRouteDelayMilliseconds = 2000;

PppStackId pppOe1Stack = PppStackId::none;
/// An "AddRoute" has yet to read the addresses, so it will serve a further opening too.
bool route_task_waits = false;

int add_stack(const char* caller);

int number_of(PppStackId stack) {
  return static_cast<int>(stack);
}

void print_banner(const char* routine) {
  constexpr const char* kRule = "########################################";
  port::printf("%s\n# %s()\n%s\n", kRule, routine, kRule);
}

/// Signalling and NAT keep the address that they started with.
bool has_lost_address_in_use() {
  static base::Ipv4Address in_use;
  const base::Ipv4Address address = nwx_inet_addr(main_mcb.ppp_local_address);
  if (in_use.is_any()) in_use = address;
  return address != in_use && main_mcb.mcb_boot_key == BOOT_KEY_NONE;
}

void AddRoute() {
  port::taskDelay(port::ms_to_ticks(kRouteDelayMilliseconds));
  route_task_waits = false;
  if (has_lost_address_in_use()) return ppp_set_reboot_flag(true);

  port::routeAdd(port::kDefaultRoute, nwx_inet_addr(ppp_get_remoteAddr()));
  port::printf("[BOOTMSG] PPPoE environment is created.\n");
  pppoe_success = true;
  app_completed_network_config();
}

void pppOe1PPPOpened(PppStackId stack) {
  // Now, while the last frame is sure to be the concentrator's.
  set_pppoe_info_for_fast_connection();
  port::printf("Opened PPP connection on stack ID %d\n", number_of(stack));
  full_display_lcd("IP ESTABLISHED", ppp_get_localAddr());

  if (std::exchange(route_task_waits, true)) return;
  if (port::taskSpawn("AddRoute", kRouteTaskPriority, kRouteTaskStackBytes, AddRoute) ==
      port::TaskId::none) {
    route_task_waits = false;
    port::printf("[BOOTMSG]PPPoE: Can not create AddRoute task.\n");
  }
}

void pppOe1PPPClosed(PppStackId stack) {
  port::pfwStackDelete(stack);
  port::printf("Closed PPP connection on stack ID %d\n", number_of(stack));
}

void report_failure(PppStackId /*stack*/, port::PppFailure failure) {
  const bool refused = failure == port::PppFailure::login;
  cm_send_to_network_message(NETWORK_EVENT_PPPOE, refused ? PPPOE_AUTH_FAIL : PPPOE_LINK_FAIL);
}

constexpr port::PppUpcalls pppOe1Upcalls{
    .opened = pppOe1PPPOpened, .closed = pppOe1PPPClosed, .failed = report_failure};

void pppOe1StackAddCompleteCallback(PppStackId stack) {
  const EnvValue user = env_text("ADSL_ID");
  const EnvValue password = env_text("ADSL_PASS");
  port::pppSecretAdd(port::PppLogin::chap, user, password);
  port::pppSecretAdd(port::PppLogin::pap, user, password);
  port::pppConnectionOpen(stack, pppOe1Upcalls);
}

void pppOe1StackAddErrorCallback(PppStackId stack) {
  port::printf("pppOe1StackAddErrorCallback :Error adding Stack 0x%x\n", number_of(stack));
  port::pfwStackDelete(stack);
}

void pppOe1StackDelCompleteCallback(PppStackId stack) {
  port::printf("Stack %d is Deleted.\n", number_of(stack));
  if (!ppp_get_reboot_flag()) add_stack(__func__);
}

void pppOe1StackDelErrorCallback(PppStackId stack) {
  port::pfwStackDestroy(stack);
}

constexpr port::PppStackCallbacks pppOe1Callbacks{.add_complete = pppOe1StackAddCompleteCallback,
                                                  .delete_complete = pppOe1StackDelCompleteCallback,
                                                  .add_error = pppOe1StackAddErrorCallback,
                                                  .delete_error = pppOe1StackDelErrorCallback};

int add_stack(const char* caller) {
  const PppStackId stack = port::pfwStackAdd(pppOe1SysProfile, pppOe1Callbacks);
  if (stack == PppStackId::none) {
    port::printf("%s: failed to add the stack \n", caller);
    return ERROR;
  }
  pppOe1Stack = stack;
  return OK;
}

int pppOe1ClientConfig() {
  print_banner(__func__);
  return add_stack(__func__);
}

int usrBasicPPPoE1Init() {
  print_banner(__func__);
  create_pppoe_profile();  // Without it, the stack is reported as not added.
  return pppOe1ClientConfig();
}

int pppOe1Connect() {
  print_banner(__func__);
  return add_stack(__func__);
}

int pppOe1StackDelete() {
  print_banner(__func__);
  return port::pppConnectionClose(pppOe1Stack);
}

void CleanOldNetwork() {
  port::routeDelete(port::kDefaultRoute, hwu_get_gateway_ip_address());
  port::ifRouteDelete(wan_interface_name());
}

struct Step {
  const char* name;
  int (*run)();
};

constexpr Step kSteps[] = {{"usrBasicPPPFrameworkInit", usrBasicPPPFrameworkInit},
                           {"usrBasicPPPProfileInit", usrBasicPPPProfileInit},
                           {"usrBasicPPPClientConfig", usrBasicPPPClientConfig},
                           {"usrBasicPPPoE1Init", usrBasicPPPoE1Init}};

}  // namespace

void windnetPPPDemoStartup() {
  for (const Step& step : kSteps) {
    port::printf("%s () \n", step.name);
    if (step.run() != OK) return;
  }
}

SHELL_ROUTINE(windnetPPPDemoStartup);
SHELL_ROUTINE(pppOe1Connect);
SHELL_ROUTINE(pppOe1StackDelete);
SHELL_ROUTINE(CleanOldNetwork);

}  // namespace orv
