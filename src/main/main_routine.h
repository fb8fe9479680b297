// The program's own logic: two entries, the count, the total.
#pragma once

namespace rangsum {

void mainRoutine();

}  // namespace rangsum
