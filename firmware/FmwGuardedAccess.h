#pragma once
// Reading memory that a file mapping provides, without dying when the file shrinks.
//
// A byte of a mapping beyond the end of its file raises SIGBUS when it is touched: a package
// truncated while it is being checked would end the whole process. RunGuardedAccess runs a
// piece of work that touches one range of a mapping; a SIGBUS inside that range on the
// calling thread ends the work early and is reported as false, as a failed read would be.
// Any other SIGBUS goes to the handler that was in place before (by default it still ends the
// process), so the guard changes nothing outside the ranges it covers.
//
// The work is left by siglongjmp: it must be plain code holding no lock and no object with a
// destructor (a CRC over the bytes), so that nothing is skipped on the way out.

#include <cstddef>

namespace vx::firmware {

using GuardedWork = void (*)(void* context);

enum class GuardedRun {
    Completed, // the work ran to its end
    Faulted,   // the work touched [begin, begin + size) where the file held no byte any more
    Unguarded, // the handler could not be installed: the work did not run
};

GuardedRun RunGuardedAccess(const void* begin, size_t size, GuardedWork work, void* context);

} // namespace vx::firmware
