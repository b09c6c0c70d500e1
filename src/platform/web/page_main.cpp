// quor-appgen in the browser: the program on the page's machine, run again from the start
// whenever the applicant asks for it at the end.
#include <string>

#include "app/driver.h"
#include "platform/platform.h"
#include "platform/web/page_machine.h"

int main() {
  std::string error;
  if (!web::OpenPage(error)) {
    platform::ReportError(("quor-appgen: " + error).c_str());
    return 1;
  }
  for (;;) {
    web::StartMachine();
    app::RunProgram();
    web::EndRun();
  }
}
