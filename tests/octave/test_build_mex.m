## build_mex, run in Octave, builds Octave's plug-in files into a new
## folder; called from there, they repeat every call recorded through the
## replacement host bit for bit.  The caller's CXXFLAGS survive the build.
## Usage: test_build_mex (results_file, photo_dir, matlab_dir)
function test_build_mex (results_file, photo_dir, matlab_dir)
  outdir = tempname ();
  cleanup = onCleanup (@() remove_tree (outdir));
  addpath (matlab_dir);
  cxxflags = getenv ("CXXFLAGS");

  files = build_mex (outdir);

  assert (strcmp (getenv ("CXXFLAGS"), cxxflags), "CXXFLAGS left as [%s]", getenv ("CXXFLAGS"));
  names = {"korval", "pimbrel", "fennick"};
  assert (isequal (files, strcat (outdir, filesep, names, ".mex")), strjoin (files, " "));
  addpath (outdir);
  for k = 1:numel (names)
    assert (strcmp (which (names{k}), files{k}), "%s resolves to %s", names{k}, which (names{k}));
  endfor
  test_same_as_host (results_file, photo_dir);
endfunction
