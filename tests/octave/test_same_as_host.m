## Every call recorded through the replacement host, repeated in Octave,
## gives the same outputs bit for bit and prints the same text; the photos
## Octave reads with imread are the pixels the host was given.
## Usage: test_same_as_host (results_file, photo_dir)
function test_same_as_host (results_file, photo_dir)
  [cases, photos] = read_host_results (results_file);
  assert (numel (cases) >= 10, "too few recorded calls: %d", numel (cases));
  ## A photo's colour profile may draw a decoder warning; the pixels matter.
  warning ("off", "all", "local");
  for name = fieldnames (photos)'
    file = fullfile (photo_dir, regexprep (name{1}, '_(png|jpg)$', '.$1'));
    assert (same_bits (imread (file), photos.(name{1})), "imread differs from the host's pixels: %s", file);
  endfor
  for k = 1:numel (cases)
    c = cases{k};
    outputs = cell (1, c.nlhs);
    printed = evalc ("[outputs{:}] = feval (c.plugin, c.in{:});");
    label = sprintf ("call %d (%s)", k, c.plugin);
    assert (strcmp (printed, c.printed), "%s printed [%s], the host [%s]", label, printed, c.printed);
    assert (numel (outputs) == numel (c.out), "%s: %d outputs, the host %d", label, numel (outputs), numel (c.out));
    for i = 1:numel (outputs)
      assert (same_bits (outputs{i}, c.out{i}), "%s: output %d differs from the host's", label, i);
    endfor
  endfor
  printf ("%d calls and %d photos identical in Octave and the replacement host\n", ...
          numel (cases), numel (fieldnames (photos)));
endfunction
