## -*- texinfo -*-
## @deftypefn {} {@var{same} =} same_bits (@var{a}, @var{b})
## True when @var{a} and @var{b} have the same class, size, complexity and
## the same bits in every element (so -0 differs from 0 and NaN equals NaN).
## @end deftypefn
function same = same_bits (a, b)
  same = strcmp (class (a), class (b)) && isequal (size (a), size (b)) ...
         && iscomplex (a) == iscomplex (b);
  if (same && isnumeric (a))
    same = isequal (bits_of (real (a)), bits_of (real (b))) ...
           && isequal (bits_of (imag (a)), bits_of (imag (b)));
  elseif (same)
    same = isequal (a, b);
  endif
endfunction

function bits = bits_of (x)
  if (isa (x, "double"))
    bits = typecast (x(:), "uint64");
  elseif (isa (x, "single"))
    bits = typecast (x(:), "uint32");
  else
    bits = x(:);
  endif
endfunction
