#pragma once
// A measuring run for the benchmarks, started with QEL_ZV_MESSLAUF=<seconds> in the
// environment: the club dialog loads the club it marks (through its own button, password
// and all), and the program ends that many seconds after the club is shown. On its error
// output it writes when the window first answered after the load and the longest time its
// event loop was busy afterwards (from the moment the load was asked for), so that work hidden in timers after the show is seen.
// Without the variable nothing changes.
namespace messlauf {

inline constexpr int HoechsteSekunden = 600;  // longer values are not a measuring run

bool aktiv();
void programmBeginnt();  // starts the clock
void ladenBeginnt();     // the club dialog's load button is pressed
void vereinGezeigt();    // the club is on screen: watch the event loop, end after the run's time

}  // namespace messlauf
