// The grid module's data: the grid settings from the cards, the grid counts, the full-grid and
// active-cell maps, the connectivity of cells and faces, and the cell and face geometry that the
// flow, transport, boundary and output code read. Filled once by the grid reader and grid_init
// during the run set-up; read-only afterwards (apart from the bed elevation).
//
// Numbering: active cells 1..ncells, ghost (dummy) cells ncells+1..ncellsD behind the open faces;
// per-cell arrays have ncellsD entries. Face arrays are (nmaxfaces, ncellsD), face index
// fastest, so entry (k,i) is face k of cell i and the faces of one cell lie side by side.
// Local grid frame: x along the columns, y along the rows, metres from the grid origin before
// rotation; face sides 1 north (+y), 2 east (+x), 3 south (-y), 4 west (-x).
#pragma once
#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "base/array.hpp"
#include "base/types.hpp"
#include "coords/proj.hpp"
#include "grid/face_geom.hpp"

namespace tav {

// A node string of an unstructured mesh: its nodes in string order.
struct NodeStrRec {
  int nnodes = 0;        // number of nodes
  Array1<int> nodes;     // node ids, 1..nnodes
};

struct GridVars {
  // What the grid cards set and the summary prints.
  struct Settings {
    std::string file;             // grid file (XMDF ".h5", Cartesian ".cart" or ".2dm" mesh)
    std::string tel_file;         // telescoping grid file
    int type = 0;                 // 0 reader by extension of `file`, 1 telescoping, 2 ".2dm" mesh
    std::string depth_path;       // path of the depth dataset inside the XMDF grid file
    std::string celltypes_path;   // path of the "CellTypes" property inside the XMDF grid file
    std::string bathyupd_file;    // bathymetry-update dataset file
    std::string bathyupd_path;    // bathymetry-update dataset path
    bool bathyupd = false;        // a bathymetry-update dataset is given
    real angle = 0.0f;            // grid orientation [deg], stored as 360 minus the card value
    real x0 = 0.0f;               // grid origin, global x [m]
    real y0 = 0.0f;               // grid origin, global y [m]
    std::string lat_file, lat_path;  // dataset of cell latitudes (Coriolis)
    std::string lon_file, lon_path;  // dataset of cell longitudes (stored only)
    real latavg = 0.0f;           // average latitude for the Coriolis term [deg]
    bool latavg_given = false;    // latavg came from AVERAGE_LATITUDE or the cell-latitude dataset
    int nmod = 0;                 // grid modification number (names of coefficient files)
    ProjRec proj;                 // grid projection
    std::string hproj_label;      // quoted horizontal projection text for output headers
    std::string vproj_label;      // quoted vertical datum and units text for output headers
  } settings;

  // The bed, which sediment transport and the bathymetry update change during a run: what a
  // hot start restores (the file holds the bed; face elevations and slopes follow from it).
  struct State {
    Array1<real> zb;         // bed elevation [m, positive up]
    Array2<real> zbk;        // (k,i): bed elevation at face k of cell i [m]
    Array1<real> dzbx, dzby; // bed slope components [m/m]
    Array1<real> zb0;        // bed elevation at the start of the run [m] (bathymetry update)
  } state;

  // The bathymetry-update reader's position: two records of the dataset that bracket the
  // model time, re-read when a run continues.
  struct Work {
    int bathyupd_step = 0;         // record of the later level; the earlier level holds record step - 1
    real bathyupd_tref = 0.0f;     // stored time of record 1 [h]
    real bathyupd_t1 = 0.0f;       // time of the earlier level, relative to record 1 [h]
    real bathyupd_t2 = 0.0f;       // time of the later level, relative to record 1 [h]
    real bathyupd_tend = 3.4028235e38f;  // time of the last record once the end has been met [h]
    Array1<real> bathyupd_dep1;    // bed depth of the earlier level [m, positive down], ncellsD
    Array1<real> bathyupd_dep2;    // bed depth of the later level [m, positive down], ncellsD
  } work;

  // The grid itself, outside those parts: counts, maps, connectivity and geometry, built once
  // from the grid file by the reader and grid_init and read-only afterwards.
  // --- Grid counts -----------------------------------------------------------------------
  int ncellsfull = 0;     // cells of the full grid (Cartesian: ni*nj; telescoping: records; mesh: nodes)
  int ncells = 0;         // active (computational) cells
  int ncellsD = 0;        // active plus ghost cells: the length of every per-cell array
  int nmaxfaces = 4;      // largest face count of a cell: first extent of the face arrays
  int nmaxsub = 2;        // first extent of the per-direction owned-face lists (2 Cartesian, 4 telescoping)
  int nnodes = 0;         // mesh nodes (unstructured grids only)
  int nmaxcellsnode = 4;  // first extent of node2cell; meshes: the most cells (ghosts included) at one node
  int nnodestr = 0;       // node strings of an unstructured grid
  int ncellsimple = 0;    // regular cells
  int ncelljoint = 0;     // cells beside a refinement junction
  int ncellpoly = 0;      // general polygon cells (unstructured grids)

  // Cartesian face-direction tables, faces 1..4 (north, east, south, west).
  Array1<int> geom_oppface;    // opposite face: 3, 4, 1, 2
  Array1<real> geom_facesign;  // sign of the outward normal along its axis: 1, 1, -1, -1

  // --- Full Cartesian grid (Cartesian readers) -------------------------------------------
  int ni = 0;                // columns (along local x)
  int nj = 0;                // rows (along local y)
  Array1<real> coordsi;      // distance from the origin to the east edge of column i [m], ni entries
  Array1<real> coordsj;      // distance from the origin to the north edge of row j [m], nj entries
  Array1<int> celltypes;     // cell type of full-grid cell k (> 0 active); only while building
  Array1<real> depthfull;    // still-water depth of full-grid cell k [m, positive down]; only while building

  // --- Full-grid and active-cell maps (Cartesian and telescoping grids) -------------------
  Array1<int> idact;   // active id of full-grid cell k, 0 when inactive; entries 0..ncellsfull, idact(0) = 0
  Array1<int> idfull;  // full-grid cell of active cell i; 0 for ghost cells
  // Column and row of active cell i of a Cartesian grid, 0 for ghost cells and on other grids.
  // Only messages and set-up reports want them, so they are worked out from the full-grid cell
  // (numbered along the rows, k = column + (row - 1) ni) rather than stored.
  int icol(int i) const;
  int jrow(int i) const;
  bool cart_cells = false;  // the active cells were numbered from a full Cartesian grid

  // --- Connectivity ----------------------------------------------------------------------
  Array1<int> ncface;      // number of faces of each cell
  Array2<int> cell2cell;   // (k,i): cell across face k of cell i; 0 = none
  // (k,i): side of face k (1 N, 2 E, 3 S, 4 W); 0 in ghost columns. Kept once per face position
  // when every active cell has the same sides (a Cartesian grid), read through FaceIntView.
  FaceIntTable geom_idir;
  // (k,i): face of the neighbour through which it sees cell i back; 0 in the ghost columns of
  // Cartesian and telescoping grids. Kept once per face position when every active cell has
  // the same (a Cartesian grid: 3, 4, 1, 2), read through FaceIntView.
  FaceIntTable geom_kback;
  // Unstructured meshes.
  Array2<int> cell2node;   // (k,i): k-th node of cell i
  Array2<int> node2cell;   // (m,n): m-th cell that has node n
  Array1<int> nncell;      // number of cells of each node
  Array1<real> xnode, ynode;  // node coordinates relative to the mesh origin [m]
  // Mesh origin: the world coordinates of the lower-left corner of the nodes' extent [m]. Node
  // coordinates and the geometry built from them (x, y, ...) are relative to it, so that they
  // keep their accuracy in single precision far from the world origin (a 32-bit northing of
  // 6,000 km resolves 0.5 m). World coordinates are origin + relative; 0 on other grids.
  double xorigin = 0.0, yorigin = 0.0;
  Array1<real> znode;      // node elevation [m, positive up]
  std::vector<NodeStrRec> nodestr;  // node strings in file order (position = Boundary ID)

  // --- Cell geometry ---------------------------------------------------------------------
  Array1<real> x, y;       // cell centre in the local grid frame [m] (unstructured grids: relative to the mesh origin)
  Array1<real> dx, dy;     // cell extent along local x and y [m]
  Array1<real> areap;      // plan area of the cell [m^2]
  // Cell centre in global (projected) coordinates [m]; meshes: origin + (x, y), formed with the
  // mesh. On Cartesian and telescoping grids only a few set-up readers and reports want them, so
  // they are formed at the first call of grid_global_centres, which each reader makes first.
  Array1<real> xglob, yglob;

  // --- Owned faces, cell classes and extended stencils ------------------------------------
  Array1<int> geom_nfuniq;   // number of faces owned by the cell
  Array1<int> geom_nxface;   // owned faces with the normal along x
  Array1<int> geom_nyface;   // owned faces with the normal along y
  Array2<int> geom_kfuniq;   // (m,i): owned faces of cell i, in face order
  Array2<int> geom_kxface;   // (m,i): owned x-faces, (nmaxsub, ncellsD)
  Array2<int> geom_kyface;   // (m,i): owned y-faces, (nmaxsub, ncellsD)
  // The four lists above are built when first asked (geom_axis_faces), not with the grid.
  bool geom_axis_owed = false;
  // (i,k): cell across the face opposite face k where both faces line up, 0 where none
  // (Cartesian and telescoping grids; i in 1..ncellsD, k in 1..nmaxfaces). No step reads it, so
  // it is worked out from the connectivity and the face offsets when asked rather than stored.
  struct FaceAux {
    int operator()(int i, int k) const;
  } geom_facaux;
  Array1<int> geom_idsimple; // ascending ids of the simple cells, ncellsimple entries
  Array1<int> geom_idjoint;  // ascending ids of the joint cells, ncelljoint entries
  // Extended stencil of unstructured grids: cells that share a node but not a face with cell i
  // (ghost cells included); nmaxcell2 is the longest of them on the mesh; 0 and empty on other grids.
  int nmaxcell2 = 0;
  Array1<int> geom_nsten;    // number of entries of each cell's extended stencil
  Array2<int> geom_isten;    // (m,i): m-th cell of the extended stencil of cell i, (nmaxcell2, ncellsD)
  real geom_area_mean = 0.0f;  // mean area of the active cells [m^2]
  real geom_area_min = 0.0f;   // smallest area of an active cell [m^2]
  real geom_area_max = 0.0f;   // largest area of an active cell [m^2]

  // --- Face geometry (nmaxfaces, ncellsD); ghost columns are zero on Cartesian and -------
  // telescoping grids; on unstructured grids face 1 of a ghost is its open face seen from outside.
  // A quantity that is the same at face k of every active cell (a grid of equal cells) is kept
  // once per face position (FaceGeom, compressed); the kernels read it through FaceView.
  FaceGeom ds;             // face length [m]
  FaceGeom fnx, fny;       // outward unit normal, from cell i towards its neighbour [-]
  FaceGeom dn;             // distance of the two centres along the normal [m]
  FaceGeom geom_dcc;       // straight-line distance of the two centres [m]
  FaceGeom rx, ry;         // vector from the cell centre to the face point [m]
  FaceGeom rnx, rny;       // normal part of (rx, ry) [m]
  FaceGeom rpx, rpy;       // tangential part of (rx, ry) [m]
  FaceGeom dsx, dsy;       // outward normal scaled by the face length [m]
  FaceGeom dsxy;           // face length over normal centre distance [-]
  FaceGeom geom_wfx, geom_wfy;  // outward normal scaled by the normal centre distance [m]
};
extern GridVars grid;

}  // namespace tav
