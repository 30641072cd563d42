## Stand-in for MATLAB's mexext: the extension in the global mex_stand_in.
function ext = mexext ()
  global mex_stand_in
  ext = mex_stand_in.ext;
endfunction
