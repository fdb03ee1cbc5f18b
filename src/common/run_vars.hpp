// Run-control data: the version record, the run mode and the control-file names fixed by the
// command line, the model time and time-stepping state of the flow run, and the clock marks of
// the run's timing lines. Filled by main, the command line, the flow set-up and the time loop;
// read by every module. The steering settings live with the steering module (coupling/steer.hpp),
// the log file name with the diagnostic module (common/diag.hpp).
#pragma once
#include <string>

#include "base/types.hpp"
#include "common/run_mode.hpp"

namespace tav {

struct RunVars {
  // Version record.
  real ver_number = 0;       // program version
  int ver_build = 0;         // build number
  int ver_release = 0;       // even: test build, odd: release
  std::string ver_date;      // build date, 10 characters

  // Run mode, one of RunMode (common/run_mode.hpp); run_with_waves tells whether waves are present.
  int run_mode = kRunCoupled;
  bool flow_on = false;      // a flow card file was accepted

  // Control files and default names (folders keep their trailing separator).
  std::string flow_path;       // folder of the card file
  std::string flow_card_file;  // card file
  std::string out_label;       // run label, prefix of default file names
  std::string grid_file;       // default XMDF grid file
  std::string flow_name;       // default model-parameters file
  std::string grid_tel_file;   // default telescoping grid file
  real card_version = 0;       // value of the TAV_VERSION card, 0 when absent

  // Model time of the flow run.
  double timesec8 = 0;   // model time, the accumulator of the time steps [s]
  real timesec = 0;      // model time, single-precision copy of timesec8 [s]
  real timehrs = 0;      // model time [h]
  real stimet = 0;       // end time of the run [s]

  // Time stepping.
  double dtime_card = 0;   // time step of the card, base of halving and restoring [s]
  double dtime8 = 0;       // current time step [s]
  real dtime = 0;          // current time step, single precision [s]
  real dtime_old = 0;      // time step of the previous step [s]
  int flow_nstep_dt = 0;   // halvings in force: the step is dtime_card / 2^flow_nstep_dt
  int flow_nstep = 0;      // steps since the last change of the time step
  int flow_nprt = 0;       // steps taken in this run
  int flow_iter = 0;       // outer iteration of the current implicit flow solve (failure reports print it)
  int flow_prt_int = 20;   // progress-report interval [steps]
  int flow_tlev = 1;       // 2 when the step may use the second previous time level, else 1
  real ramp = 0;           // ramp factor of the forcing [-], 0 at the start, 1 after rampdur
  real rampdur = 0;        // ramp duration [h]

  // Clock marks of the timing lines.
  double run_cpu_start = 0;    // process CPU time at the run start [s]
  double run_clock_start = 0;  // wall clock at the run start [s from day 0]
  double run_clock_last = 0;   // wall clock at the last progress report [s from day 0]
  real timesec_last = 0;       // model time at the last progress report [s]
};
extern RunVars run;

}  // namespace tav
