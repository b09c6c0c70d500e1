// quor-appgen-null: the program on the null machine, from its start to its farewell banner on
// standard output, with nothing shown and nothing typed.
#include "app/driver.h"
#include "platform/null/null_machine.h"

int main() {
  null::StartMachine();
  return app::RunProgram();
}
