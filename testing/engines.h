// Running code on each arithmetic engine: both where the build target has
// the processor's unit, the software engine alone elsewhere. The engine in
// use before is selected again afterwards.
#pragma once

#include <vector>

#include "arith/extended.h"

namespace rangsum::testing {

inline std::vector<ArithmeticEngine> availableEngines() {
  if (hardwareArithmeticAvailable()) return {ArithmeticEngine::Hardware, ArithmeticEngine::Software};
  return {ArithmeticEngine::Software};
}

inline const char* engineName(ArithmeticEngine engine) {
  return engine == ArithmeticEngine::Hardware ? "hardware" : "software";
}

// f() with `engine` selected; its result.
template <typename F>
auto onEngine(ArithmeticEngine engine, F f) {
  struct Restore {
    ArithmeticEngine before;
    ~Restore() { selectArithmeticEngine(before); }
  } restore{selectedArithmeticEngine()};
  selectArithmeticEngine(engine);
  return f();
}

// f(engine) once on each available engine, with that engine selected.
template <typename F>
void onEachEngine(F f) {
  for (ArithmeticEngine engine : availableEngines()) onEngine(engine, [&] { f(engine); });
}

}  // namespace rangsum::testing
