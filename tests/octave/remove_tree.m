## -*- texinfo -*-
## @deftypefn {} {} remove_tree (@var{folder})
## Removes @var{folder} with everything in it, if it exists, without asking.
## @end deftypefn
function remove_tree (folder)
  if (exist (folder, "dir"))
    confirm_recursive_rmdir (false, "local");
    rmdir (folder, "s");
  endif
endfunction
