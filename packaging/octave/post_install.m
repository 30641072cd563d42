## Octave shows a MEX file's help only from an .m file in the same folder,
## while pkg puts .m files and .mex files in different folders; the help
## files move next to their plug-ins.
function post_install (desc)
  plugin = glob (fullfile (desc.archprefix, "*", "korval.mex"));
  if (numel (plugin) != 1)
    error ("post_install: korval.mex not found under %s", desc.archprefix);
  endif
  archdir = fileparts (plugin{1});
  for name = {"korval", "pimbrel", "fennick"}
    [ok, message] = movefile (fullfile (desc.dir, [name{1} ".m"]), archdir);
    if (! ok)
      error ("post_install: cannot move %s.m to %s: %s", name{1}, archdir, message);
    endif
  endfor
endfunction
