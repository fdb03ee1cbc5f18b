// The model data file library (XMDF files over HDF5) as the model's modules see it: include this
// one header. Every operation returns a status, 0 or more on success (often the identifier of an
// open file or group), negative on failure; callers test it and report a failure naming the
// file and the dataset. Step, point and row numbers count from 1. Outside the library, open
// files and groups are held by the DataFile and DataGroup handles, which close them on scope exit.
#pragma once
#include "datafile/xf_attributes.hpp"
#include "datafile/xf_calendar.hpp"
#include "datafile/xf_coords.hpp"
#include "datafile/xf_datasets.hpp"
#include "datafile/xf_files.hpp"
#include "datafile/xf_frame.hpp"
#include "datafile/xf_grids.hpp"
#include "datafile/xf_groups.hpp"
#include "datafile/xf_handles.hpp"
#include "datafile/xf_meshes.hpp"
#include "datafile/xf_metadata.hpp"
#include "datafile/xf_multi.hpp"
#include "datafile/xf_paths.hpp"
#include "datafile/xf_props.hpp"
#include "datafile/xf_read.hpp"
#include "datafile/xf_xsections.hpp"
