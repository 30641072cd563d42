## Stand-in for MATLAB's mex command: records each call's arguments in the
## global mex_stand_in (fields compiler, ext, calls) instead of compiling.
## Octave reads mex.getCompilerConfigurations (lang, list) as a call of mex
## without arguments, indexed; the answer is mex_stand_in.compiler.
function out = mex (varargin)
  global mex_stand_in
  if (nargin == 0 && nargout == 1)
    out = struct ("getCompilerConfigurations", @(lang, list) configuration (lang, list));
    return;
  endif
  mex_stand_in.calls{end+1} = varargin;
endfunction

function compiler = configuration (lang, list)
  global mex_stand_in
  assert (strcmp (lang, "C++") && strcmp (list, "Selected"), ...
          "asked for the %s compilers of list %s", lang, list);
  compiler = mex_stand_in.compiler;
endfunction
