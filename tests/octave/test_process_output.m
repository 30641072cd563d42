## What only a separate Octave process shows: korval's "Empty" line, written
## to the process's standard output rather than through mexPrintf, and an
## out-of-memory failure inside a plug-in, which must end that call as an
## Octave error and leave the session running.
## Usage: test_process_output (octave_cli, mex_dir)
function test_process_output (octave_cli, mex_dir)
  run = @(code, limit) child_output (octave_cli, mex_dir, code, limit);

  out = run ("labels = korval (zeros (2, 2, 3), 0); disp (labels(:)')", "");
  expected = sprintf ("Quellane Version 0.2!!!\nSize = ( 2 , 2 ); Dimension = 3\nEmpty\n   0   0   0   0\n");
  assert (strcmp (out, expected), "korval without candidate edges printed [%s]", out);
  out = run ("labels = korval (zeros (1, 2, 3), 1);", "");
  assert (isempty (strfind (out, "Empty")), "a completed clustering printed [%s]", out);

  ## Room for Octave and the image, not for korval's graph of the image.
  status = fileread ("/proc/self/status");
  vm_kb = str2double (regexp (status, 'VmSize:\s*(\d+)', "tokens", "once"){1});
  limit = sprintf ("ulimit -v %d; ", vm_kb + 400000);
  out = run (["img = zeros (2000, 2000, 1); img(:, :, 2) = 1;" ...
              "try, korval (img, 10); catch failure, disp (failure.identifier); end;" ...
              "disp (korval (zeros (1, 2, 2), 2));"], limit);
  assert (! isempty (strfind (out, sprintf ("Octave:bad-alloc\n"))), "no out-of-memory error: [%s]", out);
  assert (! isempty (regexp (out, '0\s+1\s*$', "once")), "the session did not go on: [%s]", out);
  printf ("process output: all checks passed\n");
endfunction

function out = child_output (octave_cli, mex_dir, code, limit)
  command = sprintf ("%s'%s' --no-gui --norc --no-history --quiet --eval \"addpath('%s'); %s\" 2>/dev/null", ...
                     limit, octave_cli, mex_dir, code);
  [status, out] = system (command);
  assert (status == 0, "child Octave failed (%d): %s", status, out);
endfunction
