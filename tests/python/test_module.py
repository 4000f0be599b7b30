"""The module's entry: attributes, the exception class and the classes' construction rules."""

import pytest

import zirivar


def test_version_and_attribute_order():
    assert zirivar.__version__ == "0.1.0"
    names = [name for name in vars(zirivar) if not name.startswith("__") or name == "__version__"]
    assert names == ["__version__", "KivoError", "Document", "Page", "Processability"]


def test_kivo_error_class():
    assert issubclass(zirivar.KivoError, Exception)
    assert zirivar.KivoError.__module__ == "zirivar"
    assert zirivar.KivoError.__name__ == "KivoError"
    assert zirivar.KivoError.__doc__ is None
    error = zirivar.KivoError("boom")
    assert str(error) == "boom" and error.args == ("boom",)


@pytest.mark.parametrize("name", ["Document", "Page", "Processability"])
def test_classes_refuse_instantiation(name):
    cls = getattr(zirivar, name)
    assert cls.__module__ == "zirivar"
    assert cls.__name__ == name
    with pytest.raises(TypeError, match=f"cannot create 'zirivar.{name}' instances"):
        cls()


@pytest.mark.parametrize("name", ["Document", "Page", "Processability"])
def test_classes_refuse_subclassing(name):
    with pytest.raises(TypeError):
        type("Sub", (getattr(zirivar, name),), {})


def test_class_docstrings():
    assert zirivar.Document.__doc__.startswith("An opened document")
    assert zirivar.Page.__doc__.startswith("A single page inside")
    assert zirivar.Processability.__doc__.startswith("Health report for an opened")


def test_extension_is_abi3():
    assert zirivar.__file__.endswith(".abi3.so")
