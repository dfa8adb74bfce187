#include "app/application.h"
#include "app/mainform.h"
#include "app/startup.h"
#include "platform/memory.h"

#include <exception>
#include <memory>

int main(int argc, char* argv[])
{
    helixor::platform::keepLargeBlocksForReuse();
    try {
        Application app(argc, argv);
        return runProgram([] { return std::make_unique<MainForm>(); });
    } catch (const std::exception& error) {
        // Only what fails before there is an application object, or after it is gone, comes
        // here; start-up itself reports its failures in runProgram.
        reportStartupFailure(describeException(error));
    } catch (...) {
        reportStartupFailure(describeUnknownException());
    }
    return 1;
}
